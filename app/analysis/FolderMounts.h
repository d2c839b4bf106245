#pragma once
// "Open as Folder": a database's catalogue mounted read-only under
// <runtime folder>/morvane/<title> and shown in the file manager, so it can
// be browsed like the disk it describes when that disk is on the shelf.
//
// The mount is served by `mrv mount` as a child process (the window itself
// stays free of FUSE); the window waits for the mount to show in the mount
// table, without blocking, then asks the file manager for the folder. A
// second request for the same database shows the mount it already has. The
// window's close ends every mount it made; a child also ends with the
// window when that is killed, and the next start removes what a killed
// child left (a dead mount whose folder only says "not connected").
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>

class QProcess;
class QTimer;
class QWidget;

namespace mrv {

class Catalogue;
struct AppPaths;

class FolderMounts : public QObject {
  Q_OBJECT
public:
  FolderMounts(const AppPaths& paths, const Catalogue& catalogue, QWidget* window);
  ~FolderMounts() override;

  // Mounts the database (its RealName) or finds its mount, and shows it.
  void open(const QString& realName);
  // Where the database is mounted now, empty when it is not (or not yet).
  QString mountedFolder(const QString& realName) const;
  // Ends every mount this window made and removes their folders; returns
  // when they are gone.
  void unmountAll();

  // The folder that holds the mounts: <runtime folder>/morvane/.
  static QString mountRoot();
  // Unmounts every mount of `mrv` below mountRoot() and removes the folders
  // there that are empty; the folders unmounted.
  static QStringList removeLeftovers();

  // The `mrv` program to start; by default the one beside this program.
  void setProgram(const QString& program) { program_ = program; }

signals:
  // The folder was handed to the file manager.
  void shown(const QString& folder);

private:
  struct Mount {
    QString folder;
    QProcess* process = nullptr;
    QTimer* poll = nullptr;
    QString errors;  // what `mrv mount` said on standard error
    qint64 startedMs = 0;
    bool ready = false;
  };
  void check(const QString& realName);
  void show(const QString& folder);
  void fail(const QString& realName, const QString& why);
  // The mount's folder name: the title, or "Title (RealName)" where the
  // title is another database's too or no fit name for a folder.
  QString folderName(const QString& realName) const;

  const AppPaths& paths_;
  const Catalogue& catalogue_;
  QWidget* window_;
  QString program_;
  std::map<QString, Mount> mounts_;  // by RealName
};

}  // namespace mrv
