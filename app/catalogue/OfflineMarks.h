#pragma once
// Which databases cannot be indexed now without harm: an included folder is
// missing, or it is there but not as it was indexed (the empty mount-point
// folder of an unplugged disk). The catalogue grid and the chooser mark them
// with a picture and say why in a tool tip. Finding out stats the included
// folders, so it is done when the catalogue was loaded or changed by a
// dialog and after each index run, never while a grid paints. The size and
// free space each disk had at the last index are read at the same moments.
#include <QObject>
#include <QString>
#include <map>

#include "core/Text.h"
#include "indexing/VolumeRecord.h"

class QIcon;

namespace mrv {

class Catalogue;
struct AppPaths;

class OfflineMarks : public QObject {
  Q_OBJECT
public:
  OfflineMarks(const AppPaths& paths, const Catalogue& catalogue, QObject* parent = nullptr);

  // Looks at every database of the catalogue again.
  void refresh();
  // Null when the database's folders are there as they were, also when
  // their disk is mounted at another place (or it is unknown).
  const Reachability* of(TextView realName) const;
  // The mark's picture (a null icon when there is none) and what it means;
  // for a database whose disk is mounted elsewhere, where it is now.
  QIcon icon(TextView realName) const;
  QString toolTip(TextView realName) const;
  // The disks of the database's last index, each once (empty when unknown).
  const std::vector<DiskSpace>& spaces(TextView realName) const;

signals:
  void changed();

private:
  const AppPaths& paths_;
  const Catalogue& catalogue_;
  std::map<Text, Reachability, std::less<>> unreachable_;
  std::map<Text, DiskPlaces, std::less<>> moved_;  // online at another place
  std::map<Text, std::vector<DiskSpace>, std::less<>> spaces_;
};

// Why a database cannot be reached now, in the user's language: the folder
// is missing, or offline (`reason`, the engine's account, when no folder is
// named).
QString unreachableText(bool offline, TextView folder, const std::string& reason);
// The same with the engine's account on a second line.
QString unreachableDetail(bool offline, TextView folder, const std::string& reason);
// "Plug in the disk “PHOTOS2” (ext4, 931 GB)"; empty when the disk is there
// or was never identified.
QString plugInText(const DiskState& disk);
// "Disk PHOTOS2 (ext4): 931 GB, 120 GB free at the last index".
QString diskSpaceText(const DiskSpace& disk);
// The sum of the disks' sizes or free spaces; -1 when none is known.
int64_t totalOf(const std::vector<DiskSpace>& disks, int64_t DiskSpace::*field);

}  // namespace mrv
