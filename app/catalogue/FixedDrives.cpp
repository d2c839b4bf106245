#include "catalogue/FixedDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace mrv {

namespace {

// File systems that live on a disk; anything else (network, tmpfs, pseudo,
// squashfs images, optical iso9660/udf) is no fixed drive.
const QSet<QString>& diskFileSystems() {
  static const QSet<QString> set = {
      QStringLiteral("ext2"), QStringLiteral("ext3"),  QStringLiteral("ext4"),    QStringLiteral("xfs"),
      QStringLiteral("btrfs"), QStringLiteral("vfat"), QStringLiteral("exfat"),   QStringLiteral("ntfs"),
      QStringLiteral("ntfs3"), QStringLiteral("f2fs"), QStringLiteral("jfs"),     QStringLiteral("reiserfs"),
      QStringLiteral("fuseblk"), QStringLiteral("hfsplus"), QStringLiteral("nilfs2"), QStringLiteral("bcachefs")};
  return set;
}

// mountinfo escapes blanks and a few other characters as \ooo.
QString unescape(const QString& field) {
  QString out;
  for (int i = 0; i < field.size(); ++i) {
    if (field[i] == QLatin1Char('\\') && i + 3 < field.size()) {
      bool ok = false;
      const int code = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        out += QChar(code);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool sysfsRemovable(const QString& source) {
  // /dev/sdb1 -> /sys/class/block/sdb1; a partition's "removable" flag sits
  // on its disk, one folder up.
  const QString name = QFileInfo(source).fileName();
  const QString dev = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
  if (dev.isEmpty())
    return false;
  for (const QString& dir : {dev, QFileInfo(dev).path()}) {
    QFile f(dir + QStringLiteral("/removable"));
    if (f.open(QIODevice::ReadOnly))
      return f.readAll().trimmed() == "1";
  }
  return false;
}

}  // namespace

QStringList fixedDriveRoots(const QString& mountinfo, const std::function<bool(const QString&)>& removable) {
  struct Mount {
    QString device;  // major:minor, one per file system
    QString point;
  };
  QList<Mount> mounts;
  for (const QString& line : mountinfo.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList f = line.split(QLatin1Char(' '));
    const int dash = f.indexOf(QStringLiteral("-"));
    if (dash < 6 || dash + 2 >= f.size())
      continue;
    const QString device = f[2];
    const QString root = unescape(f[3]);
    const QString point = unescape(f[4]);
    const QString type = f[dash + 1];
    const QString source = unescape(f[dash + 2]);
    if (!diskFileSystems().contains(type) || !source.startsWith(QStringLiteral("/dev/")))
      continue;
    if (source.startsWith(QStringLiteral("/dev/loop")) || source.startsWith(QStringLiteral("/dev/sr")))
      continue;
    // A bind mount of a subfolder shows a part of a file system listed anyway.
    if (root != QStringLiteral("/"))
      continue;
    if (removable(source))
      continue;
    mounts.push_back({device, point.endsWith(QLatin1Char('/')) ? point : point + QLatin1Char('/')});
  }
  std::stable_sort(mounts.begin(), mounts.end(), [](const Mount& a, const Mount& b) { return a.point < b.point; });
  QStringList roots;
  QSet<QString> devices;
  for (const Mount& m : mounts) {
    if (devices.contains(m.device))
      continue;
    const bool below = std::any_of(roots.begin(), roots.end(), [&m](const QString& r) { return m.point.startsWith(r); });
    if (below)
      continue;
    devices.insert(m.device);
    roots << m.point;
  }
  return roots;
}

QStringList fixedDriveRoots() {
  QFile f(QStringLiteral("/proc/self/mountinfo"));
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return fixedDriveRoots(QString::fromUtf8(f.readAll()), sysfsRemovable);
}

}  // namespace mrv
