#include "ui/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace mrv {

namespace {
// Long enough for a busy desktop, short enough that a hung program does not
// keep a second start waiting noticeably.
constexpr int kHandOverMs = 1000;
}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName() { return QStringLiteral("morvane-%1").arg(getuid()); }

bool SingleInstance::handOver(const QStringList& arguments) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(kHandOverMs))
    return false;
  socket.write(arguments.join(QLatin1Char('\n')).toUtf8() + '\n');
  socket.flush();
  socket.waitForBytesWritten(kHandOverMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    // A socket left by a crashed program: nobody answered handOver, so it is
    // stale and may go.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_))
      return false;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      emit activated();
    }
  });
  return true;
}

}  // namespace mrv
