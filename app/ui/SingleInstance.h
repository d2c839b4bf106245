#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace mrv {

// One running program per user: the first start listens on a local socket
// named for the user; a later start passes its command line there and ends.
// The words go as UTF-8, each ended by a NUL, which no argument can hold (a
// search text may hold a line feed).
class SingleInstance : public QObject {
  Q_OBJECT
public:
  explicit SingleInstance(QString name, QObject* parent = nullptr);
  ~SingleInstance() override;

  // The socket name of this user's program.
  static QString defaultName();

  // A second start: hands the arguments to the running program; true when
  // one took them (this process then ends).
  bool handOver(const QStringList& arguments);
  // The first start: listens for later starts.
  bool listen();

signals:
  // A later start asked for the window, with its command line (program
  // name first).
  void activated(const QStringList& arguments);

private:
  QString name_;
  QLocalServer* server_ = nullptr;
};

}  // namespace mrv
