/*
 * Applies the clipboard and trash actions to lists of path bytes.
 */
#include "results/PathActions.h"

#include <QApplication>
#include <QClipboard>

#include "results/Trash.h"

namespace mrv {

void copyPathsToClipboard(const FsPaths& paths) {
  QStringList lines;
  for (const FsPath& path : paths)
    lines.append(pathText(path));
  if (!lines.isEmpty())
    QApplication::clipboard()->setText(lines.join(u'\n'));
}

QStringList moveToTrash(const FsPaths& paths) {
  QStringList failures;
  for (const FsPath& path : paths)
    if (const Status s = moveToTrash(path.toStdString()); !s.ok())
      failures.append(QString::fromStdString(s.message()));
  return failures;
}

}  // namespace mrv
