/*
 * Turns the program's built-in XPM pictures into icons, each made on its first request and kept
 * for the rest of the run. picture() indexes a static array by the enum's value and calls made()
 * only while that slot still holds a null icon.
 */
#include "ui/Pictures.h"

#include <QIcon>
#include <QPixmap>

// Each file is a C array of the picture's lines.
#include "pictures/column-check.xpm"
#include "pictures/column-database.xpm"
#include "pictures/column-date.xpm"
#include "pictures/column-exclude.xpm"
#include "pictures/column-include.xpm"
#include "pictures/column-items.xpm"
#include "pictures/column-size.xpm"
#include "pictures/column-time.xpm"
#include "pictures/database-missing.xpm"
#include "pictures/database-offline.xpm"

namespace mrv {

namespace {

QIcon made(Picture which) {
  const char* const* lines = nullptr;
  switch (which) {
    case Picture::ColumnCheck: lines = column_check; break;
    case Picture::ColumnDatabase: lines = column_database; break;
    case Picture::ColumnInclude: lines = column_include; break;
    case Picture::ColumnExclude: lines = column_exclude; break;
    case Picture::ColumnItems: lines = column_items; break;
    case Picture::ColumnSize: lines = column_size; break;
    case Picture::ColumnTime: lines = column_time; break;
    case Picture::ColumnDate: lines = column_date; break;
    case Picture::DatabaseOffline: lines = database_offline; break;
    case Picture::DatabaseMissing: lines = database_missing; break;
  }
  // Every enumerator has its case, so lines is always set before QPixmap reads the XPM text.
  return QIcon(QPixmap(lines));
}

}  // namespace

QIcon picture(Picture which) {
  // Made once each: grids ask for them at every paint.
  static QIcon made_[static_cast<int>(Picture::DatabaseMissing) + 1];
  // The array is sized by DatabaseMissing, so that enumerator must stay the last one for every
  // value to have a slot.
  QIcon& icon = made_[static_cast<int>(which)];
  // A null icon marks a slot not yet made; a picture that yields a null icon is made again on the
  // next call.
  if (icon.isNull())
    icon = made(which);
  return icon;
}

}  // namespace mrv
