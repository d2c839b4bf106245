#pragma once
// The window's eye on the mount table: when a disk is mounted or unmounted
// the catalogue's offline marks look again, and the databases that asked to
// be indexed when their disk is plugged in are named. The kernel wakes the
// notifier only on a change, so an idle window spends nothing on it.
#include <QObject>
#include <QStringList>

#include "core/AppPaths.h"
#include "indexing/MountWatch.h"

class QSocketNotifier;

namespace mrv {

class Catalogue;

class DiskWatcher : public QObject {
  Q_OBJECT
public:
  DiskWatcher(const AppPaths& paths, const Catalogue& catalogue, QObject* parent = nullptr);

signals:
  void mountsChanged();
  // RealNames of databases with "Index when its disk is plugged in" whose
  // disk came.
  void pluggedIn(const QStringList& realNames);

private:
  void tableChanged();

  const AppPaths& paths_;
  const Catalogue& catalogue_;
  MountWatch watch_;
  PluggedDisks plugged_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace mrv
