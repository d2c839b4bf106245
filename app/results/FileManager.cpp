#include "results/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>
#include <QUrl>

namespace mrv {

namespace {
// Long enough for a file manager that is started for the call.
constexpr int kAnswerMs = 10000;
}  // namespace

void showInFileManager(const FsPaths& files, QObject* context, std::function<void()> openFolder) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (files.isEmpty() || !bus.isConnected()) {
    openFolder();
    return;
  }
  QStringList uris;
  for (const FsPath& file : files)
    uris.append(QString::fromLatin1(fileUrl(file).toEncoded()));
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // The second argument is the start-up notification id, which we have none of.
  call << uris << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerMs), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [watcher, openFolder = std::move(openFolder)] {
                     if (watcher->isError())
                       openFolder();
                     watcher->deleteLater();
                   });
}

}  // namespace mrv
