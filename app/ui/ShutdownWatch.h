#pragma once
// The two ways the desktop ends the program from outside: a log-off or
// shutdown (the session manager asks to save) and SIGTERM. Both may close the
// window even when it would otherwise go to the tray.
#include <QObject>

namespace mrv {

class ShutdownWatch : public QObject {
  Q_OBJECT
public:
  explicit ShutdownWatch(QObject* parent = nullptr);

signals:
  // The session ends; the session manager closes the window itself.
  void sessionEnding();
  // SIGTERM arrived: the window is to close now.
  void terminated();
};

}  // namespace mrv
