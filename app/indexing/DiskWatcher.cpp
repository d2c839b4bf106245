#include "indexing/DiskWatcher.h"

#include <QSocketNotifier>

#include "catalogue/Catalogue.h"
#include "ui/UiText.h"

namespace mrv {

DiskWatcher::DiskWatcher(const AppPaths& paths, const Catalogue& catalogue, QObject* parent)
    : QObject(parent), paths_(paths), catalogue_(catalogue) {
  if (!watch_.ok())
    return;
  // What is there at the start is the baseline: only disks that come later
  // start a run.
  (void)plugged_.cameOnline(paths_, catalogue_, MountTable::current());
  // The table reports a change as an exceptional condition (POLLPRI).
  notifier_ = new QSocketNotifier(watch_.fd(), QSocketNotifier::Exception, this);
  connect(notifier_, &QSocketNotifier::activated, this, &DiskWatcher::tableChanged);
}

void DiskWatcher::tableChanged() {
  watch_.acknowledge();
  emit mountsChanged();
  QStringList names;
  for (const Text& realName : plugged_.cameOnline(paths_, catalogue_, MountTable::current()))
    names << qs(realName);
  if (!names.isEmpty())
    emit pluggedIn(names);
}

}  // namespace mrv
