#include "results/PathActions.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>

namespace mrv {

void copyPathsToClipboard(const QStringList& paths) {
  if (!paths.isEmpty())
    QApplication::clipboard()->setText(paths.join(u'\n'));
}

void moveToTrash(const QStringList& paths) {
  for (QString path : paths) {
    // A folder row's path ends with "/", which the trash does not take.
    if (path.endsWith(u'/') && path.size() > 1)
      path.chop(1);
    QFile::moveToTrash(path);
  }
}

}  // namespace mrv
