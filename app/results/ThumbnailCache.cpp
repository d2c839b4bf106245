/*
 * Finds a file's picture in the desktop's shared thumbnail cache. thumbnailUri percent-encodes the
 * path into a file URI. thumbnailCachePaths names the PNG by the URI's MD5 and lists it under each
 * size folder, best fit first. cachedThumbnail returns the first of those candidates whose stored
 * modification time matches the file's current one.
 */
#include "results/ThumbnailCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <cstring>

#include <sys/stat.h>

namespace mrv {

namespace {

// The c != 0 test is needed because strchr also finds the terminating NUL, so a zero byte would
// otherwise pass unencoded.
bool keptAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != 0 && std::strchr("-_.!~*'()/&=:@+$,", c) != nullptr);
}

}  // namespace

QByteArray thumbnailUri(const FsPath& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  QByteArray uri("file://");
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (keptAsIs(c)) {
      uri.append(ch);
    } else {
      // Any other byte becomes % and two upper-case hex digits, high nibble first: a space (0x20)
      // gives %20, byte 0xE9 gives %E9.
      uri.append('%');
      uri.append(kHex[c >> 4]);
      uri.append(kHex[c & 0xF]);
    }
  }
  return uri;
}

QString thumbnailCacheHome() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

QStringList thumbnailCachePaths(const FsPath& path, QSize wanted, const QString& cacheHome) {
  const QString name =
      QString::fromLatin1(QCryptographicHash::hash(thumbnailUri(path), QCryptographicHash::Md5).toHex()) +
      QStringLiteral(".png");
  // Both sides must be at most 128 for the normal folder to be tried first; a request of 160 by
  // 120 starts at large and tries normal last.
  const bool small = wanted.width() <= 128 && wanted.height() <= 128;
  const QStringList folders = small ? QStringList{QStringLiteral("normal"), QStringLiteral("large"),
                                                  QStringLiteral("x-large"), QStringLiteral("xx-large")}
                                    : QStringList{QStringLiteral("large"), QStringLiteral("x-large"),
                                                  QStringLiteral("xx-large"), QStringLiteral("normal")};
  QStringList out;
  for (const QString& folder : folders)
    out.append(cacheHome + u'/' + folder + u'/' + name);
  return out;
}

QImage cachedThumbnail(const FsPath& path, QSize wanted, const QString& cacheHome) {
  struct stat file {};
  // A file that cannot be stat'ed has no modification time to match, so no picture is returned.
  if (::stat(path.constData(), &file) != 0)
    return {};
  // The time is compared as decimal seconds text, against the picture's text entry trimmed of
  // surrounding spaces.
  const QByteArray mtime = QByteArray::number(static_cast<qlonglong>(file.st_mtime));
  for (const QString& candidate : thumbnailCachePaths(path, wanted, cacheHome)) {
    // The image's own texts: QImageReader::text cuts keys at their first
    // ":", which "Thumb::MTime" holds twice.
    QImage picture(candidate, "png");
    // A picture of an older state of the file does not count.
    if (!picture.isNull() && picture.text(QStringLiteral("Thumb::MTime")).toLatin1().trimmed() == mtime)
      return picture;
  }
  return {};
}

}  // namespace mrv
