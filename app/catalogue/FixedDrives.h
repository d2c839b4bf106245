#pragma once
// The "fixed drives" of the first run on Linux: mounted local disk file
// systems (a block device that is not removable, optical or a loop device),
// each file system once, in mount-point order; a mount point below another
// kept one is reached by the walk and is not listed again.
#include <QString>
#include <QStringList>
#include <functional>

namespace mrv {

// mountinfo: the text of /proc/self/mountinfo. removable: whether the block
// device of a source (e.g. "/dev/sdb1") is removable. Each root ends with "/".
QStringList fixedDriveRoots(const QString& mountinfo, const std::function<bool(const QString&)>& removable);

// The same for this machine.
QStringList fixedDriveRoots();

}  // namespace mrv
