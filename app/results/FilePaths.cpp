/*
 * Converts between the index's stored text, a file's path bytes and the QStrings Qt shows, and
 * opens files by their bytes. Shown forms go through displayedName, and URLs percent-encode the
 * raw bytes. Icons look a type up by the shown last name and, on request, by the first bytes read
 * through openForReading.
 */
#include "results/FilePaths.h"

#include <QFile>
#include <QFileIconProvider>
#include <QIcon>
#include <QMimeDatabase>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ui/UiText.h"

namespace mrv {

FsPath fsPath(TextView stored) { return QByteArray::fromStdString(toFsName(stored)); }

QString shownText(TextView stored) { return qs(displayedName(stored)); }

QString shownPath(const FsPath& path) {
  return shownText(fromFsName(std::string_view(path.constData(), static_cast<size_t>(path.size()))));
}

QString shownLastName(const FsPath& path) {
  // Trailing slashes are dropped except for a lone "/": "/a/b//" gives "b", and "/" gives an empty
  // name. A path without any slash gives all of itself, because lastIndexOf returns -1.
  FsPath name = path;
  while (name.size() > 1 && name.endsWith('/'))
    name.chop(1);
  return shownPath(name.mid(name.lastIndexOf('/') + 1));
}

QString pathText(const FsPath& path) { return QString::fromUtf8(path); }

QUrl fileUrl(const FsPath& path) { return QUrl::fromEncoded("file://" + path.toPercentEncoding("/")); }

// The fully encoded path keeps the %XX sequences, so decoding them gives back the original bytes.
FsPath pathOfUrl(const QUrl& url) { return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()); }

bool isRegularFile(const FsPath& path) {
  // stat follows symbolic links.
  struct stat st {};
  return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

std::unique_ptr<QFile> openForReading(const FsPath& path) {
  // Without waiting: a named pipe or a device would block the window until
  // something wrote to it. Only a regular file is read (O_NONBLOCK means
  // nothing to its reads).
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  auto file = std::make_unique<QFile>();
  // AutoCloseHandle makes the QFile close the descriptor when it is destroyed; if open fails, the
  // descriptor is closed here instead.
  if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return nullptr;
  }
  return file;
}

QIcon typeIcon(const QMimeType& type) {
  // Looks for the type's own theme icon first, then for its generic one.
  QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
  if (icon.isNull()) {
    // Built once and reused on every later call.
    static const QFileIconProvider provider;
    icon = provider.icon(QFileIconProvider::File);
  }
  return icon;
}

QIcon fileIcon(const FsPath& path, bool readContent) {
  static const QMimeDatabase mimes;
  const QString name = shownLastName(path);
  // A file that cannot be opened, or is no regular file, falls through to the match by name.
  if (readContent)
    if (const std::unique_ptr<QFile> file = openForReading(path))
      return typeIcon(mimes.mimeTypeForFileNameAndData(name, file.get()));
  // Matching by extension alone never touches the disk.
  return typeIcon(mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension));
}

}  // namespace mrv
