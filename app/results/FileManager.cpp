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

// Calls `method` of the file manager with the paths as file URLs.
void callFileManager(const char* method, const FsPaths& paths, QObject* context, std::function<void()> fallback) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (paths.isEmpty() || !bus.isConnected()) {
    fallback();
    return;
  }
  QStringList uris;
  for (const FsPath& path : paths)
    uris.append(QString::fromLatin1(fileUrl(path).toEncoded()));
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QLatin1String(method));
  // The second argument is the start-up notification id, which we have none of.
  call << uris << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerMs), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [watcher, fallback = std::move(fallback)] {
                     if (watcher->isError())
                       fallback();
                     watcher->deleteLater();
                   });
}

}  // namespace

void showInFileManager(const FsPaths& files, QObject* context, std::function<void()> openFolder) {
  callFileManager("ShowItems", files, context, std::move(openFolder));
}

void showFolderInFileManager(const FsPath& folder, QObject* context, std::function<void()> openFolder) {
  callFileManager("ShowFolders", {folder}, context, std::move(openFolder));
}

}  // namespace mrv
