/*
 * Lists the roots of fixed local disks as Qt strings. It parses a mount table and filters it with
 * fixedDiskRoots, passing paths between std::string and QString through QFile's file-name
 * encoding.
 */
#include "catalogue/FixedDrives.h"

#include <QFile>

#include "core/MountTable.h"

namespace mrv {

QStringList fixedDriveRoots(const QString& mountinfo, const std::function<bool(const QString&)>& removable) {
  const MountTable mounts = MountTable::parse(mountinfo.toUtf8().toStdString());
  QStringList roots;
  // The caller's removable test gets each mount source decoded as a file name.
  for (const std::string& root : fixedDiskRoots(mounts, [&removable](const MountEntry& e) {
         return removable(QFile::decodeName(QByteArray::fromStdString(e.source)));
       }))
    roots << QFile::decodeName(QByteArray::fromStdString(root));
  return roots;
}

QStringList fixedDriveRoots() {
  QStringList roots;
  // The same walk over the live mount table, with the built-in removable check.
  for (const std::string& root : fixedDiskRoots(MountTable::current(), [](const MountEntry& e) {
         return isRemovableSource(e.source);
       }))
    roots << QFile::decodeName(QByteArray::fromStdString(root));
  return roots;
}

}  // namespace mrv
