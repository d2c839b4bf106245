/*
 * Works out, for each catalogue database, whether its included folders can be reached and which
 * disks its last index recorded, and formats the matching user texts. refresh() rebuilds all three
 * maps from the catalogue rows and then emits changed(). of(), icon(), toolTip() and spaces() only
 * read those maps, so they show the state of the last refresh until the next one. The free
 * functions turn a disk or a reachability result into the message and tool-tip texts used by the
 * grids and dialogs.
 */
#include "catalogue/OfflineMarks.h"

#include <QIcon>
#include <algorithm>

#include "catalogue/Catalogue.h"
#include "core/Format.h"
#include "core/MountTable.h"
#include "ui/Pictures.h"
#include "ui/UiText.h"

namespace mrv {

OfflineMarks::OfflineMarks(const AppPaths& paths, const Catalogue& catalogue, QObject* parent)
    : QObject(parent), paths_(paths), catalogue_(catalogue) {}

void OfflineMarks::refresh() {
  // All three maps are emptied first, so a database that was deleted or has come back online loses
  // its old mark.
  unreachable_.clear();
  moved_.clear();
  spaces_.clear();
  const MountTable mounts = MountTable::current();
  for (const DatabaseEntry& e : catalogue_.rows()) {
    // Only a database with recorded disks gets an entry; spaces() returns its static empty list
    // for the others.
    if (std::vector<DiskSpace> disks = diskSpaces(paths_, e.RealName); !disks.empty())
      spaces_.emplace(e.RealName, std::move(disks));
    Reachability r = checkIncludedFolders(paths_, e.RealName, e.Include, mounts);
    // The two maps never share a key: a database goes into moved_ only when it is online and its
    // disk now sits at another mount point.
    if (!r.online())
      unreachable_.emplace(e.RealName, std::move(r));
    else if (r.places.moved())
      moved_.emplace(e.RealName, std::move(r.places));
  }
  // Emitted after every refresh, even when no mark changed.
  emit changed();
}

const Reachability* OfflineMarks::of(TextView realName) const {
  const auto it = unreachable_.find(realName);
  return it == unreachable_.end() ? nullptr : &it->second;
}

QIcon OfflineMarks::icon(TextView realName) const {
  const Reachability* r = of(realName);
  if (!r)
    return {};
  // Only the Offline state gets the offline picture; every other unreachable state shows the
  // missing picture.
  return picture(r->state == Reachability::Offline ? Picture::DatabaseOffline : Picture::DatabaseMissing);
}

QString OfflineMarks::toolTip(TextView realName) const {
  if (const Reachability* r = of(realName))
    return unreachableDetail(r->state == Reachability::Offline, r->folder, r->reason);
  const auto moved = moved_.find(realName);
  if (moved == moved_.end())
    return {};
  // The folders stay as typed; where their disk is now is said beside them.
  QString text;
  // One line per moved folder, joined by newlines, with no newline before the first.
  for (const FolderMove& m : moved->second.moves)
    text += (text.isEmpty() ? QString() : QStringLiteral("\n")) +
            qText(texts::DiskMountedElsewhere).arg(qs(displayedName(m.typed)), qs(displayedName(m.now)));
  return text;
}

const std::vector<DiskSpace>& OfflineMarks::spaces(TextView realName) const {
  // Static, so the returned reference stays valid after this call returns.
  static const std::vector<DiskSpace> none;
  const auto it = spaces_.find(realName);
  return it == spaces_.end() ? none : it->second;
}

QString plugInText(const DiskState& disk) {
  // Empty when the disk is online or has no recorded name.
  if (disk.online || disk.name.empty())
    return {};
  return qText(texts::PlugInDisk)
      .arg(qs(fromFsName(disk.name)), QString::fromStdString(disk.type),
           disk.total >= 0 ? qs(sizeText(disk.total)) : QStringLiteral("?"));
}

QString diskSpaceText(const DiskSpace& disk) {
  const QString name = disk.name.empty() ? qs(displayedName(disk.folder)) : QString::fromStdString(disk.name);
  return qText("10000390"_text)
      .arg(name, QString::fromStdString(disk.type), qs(sizeText(disk.total)),
           disk.free >= 0 ? qs(sizeText(disk.free)) : QStringLiteral("?"));
}

int64_t totalOf(const std::vector<DiskSpace>& disks, int64_t DiskSpace::*field) {
  // Starts at -1 so that "nothing known" can be told apart from zero: sizes {-1, 100, 50} skip the
  // -1, then max(-1,0)+100 = 100, then 150; an empty list or all -1 returns -1.
  int64_t sum = -1;
  for (const DiskSpace& d : disks)
    if (d.*field >= 0)
      sum = std::max<int64_t>(sum, 0) + d.*field;
  return sum;
}

QString unreachableText(bool offline, TextView folder, const std::string& reason) {
  // Without a folder to name (none included), the engine's account is all.
  if (folder.empty())
    return QString::fromStdString(reason);
  const QString named = QStringLiteral("\"%1\"").arg(qs(displayedName(folder)));
  return qText(offline ? texts::FolderOffline : texts::FolderMissing).arg(named);
}

QString unreachableDetail(bool offline, TextView folder, const std::string& reason) {
  QString text = unreachableText(offline, folder, reason);
  // The second line is added only when a folder was named; otherwise the reason is already the
  // whole text.
  if (!folder.empty() && !reason.empty())
    text += u'\n' + QString::fromStdString(reason);
  return text;
}

}  // namespace mrv
