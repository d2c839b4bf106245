#pragma once
// What the two desktop interfaces share: the search over the checked
// databases, the results kept under short identifiers for the calls that
// follow (metas, activation, narrowing), and what activating one does.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/AppPaths.h"
#include "results/DesktopSearch.h"
#include "search/OpenedDatabases.h"

namespace mrv {

class DesktopResults : public QObject {
  Q_OBJECT
public:
  // The program ends after `idleMs` without a call.
  DesktopResults(AppPaths paths, int idleMs, QObject* parent = nullptr);

  struct Shown {
    DesktopHit hit;
    QStringList terms;                 // of the search that found it
    std::optional<std::string> unplugged;  // the disk to plug in, when it is not there
  };

  // Each call first restarts the idle clock.
  QStringList search(const QStringList& terms);
  QStringList narrow(const QStringList& previous, const QStringList& terms);
  const Shown* find(const QString& id);
  // Opens the file, or, when its disk is not there, starts the window with
  // the search and the file to show.
  void activate(const QString& id, const QStringList& terms);
  // Opens the folder that holds the file (or the window, as above).
  void openFolder(const QString& id);
  // The window with these terms (and the file to show: its path's bytes).
  void launchWindow(const QStringList& terms, const std::string& show = {});

  // A themed icon name for the file's type.
  static QString iconName(const DesktopHit& hit);
  // The folder, after "unplugged: LABEL" when the disk is not there.
  static QString description(const Shown& shown);

private:
  void touch();
  QString keep(const DesktopHit& hit, const QStringList& terms);
  // Whether each database's disk is there, asked once per search.
  void markUnplugged(std::vector<DesktopHit>& hits, std::vector<std::optional<std::string>>& unplugged);

  AppPaths paths_;
  QTimer idle_;
  std::map<uint64_t, Shown> shown_;
  uint64_t nextId_ = 1;
  std::map<Text, Text> includes_;  // RealName -> Include, from the last search's catalogue
  // Kept open between calls: the desktop asks at each keystroke.
  OpenedDatabases opened_;
};

}  // namespace mrv
