#pragma once
// The program's own small pictures, 16 by 16, drawn for it and kept as XPM
// text in app/pictures/: the pictures before the catalogue grids' column
// captions, and the marks of databases whose folders cannot be reached now.
// A theme icon may not exist on a given desktop; these always do.
class QIcon;

namespace mrv {

enum class Picture {
  ColumnCheck,
  ColumnDatabase,
  ColumnInclude,
  ColumnExclude,
  ColumnItems,
  ColumnSize,
  ColumnTime,
  ColumnDate,
  DatabaseOffline,
  DatabaseMissing,
};

QIcon picture(Picture which);

}  // namespace mrv
