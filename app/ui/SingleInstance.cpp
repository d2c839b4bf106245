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
  QByteArray words;
  for (const QString& a : arguments)
    words += a.toUtf8() + '\0';
  socket.write(words);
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
      // The words are all there once the later start has hung up.
      auto* received = new QByteArray;
      connect(client, &QLocalSocket::readyRead, client, [client, received] { *received += client->readAll(); });
      connect(client, &QLocalSocket::disconnected, this, [this, client, received] {
        *received += client->readAll();
        QStringList arguments;
        for (const QByteArray& word : received->split('\0'))
          arguments << QString::fromUtf8(word);
        arguments.removeLast();  // after the last NUL
        delete received;
        client->deleteLater();
        emit activated(arguments);
      });
    }
  });
  return true;
}

}  // namespace mrv
