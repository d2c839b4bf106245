#pragma once
// Found files and folders as the disk names them. A stored path may hold
// bytes that are not UTF-8 and characters such as a line feed, which the
// index keeps as lone surrogates (core/Text.h). Qt names files by QStrings,
// which lose those bytes (QFile::decodeName turns them into U+FFFD, and a
// lone surrogate has no UTF-8 form), so the window keeps the path of a found
// file as its bytes, shows it through displayedName, and makes what Qt needs
// from the bytes: a file URL percent-encodes every byte, and a file is read
// through a descriptor opened by its bytes.
#include <QByteArray>
#include <QList>
#include <memory>

#include "core/Text.h"

class QFile;
class QIcon;
class QMimeType;
class QString;
class QUrl;

namespace mrv {

using FsPath = QByteArray;
using FsPaths = QList<QByteArray>;

// The bytes of a path as the index stores it.
FsPath fsPath(TextView stored);
// A stored name or path as it is shown: control characters as their
// pictures, bytes that are not UTF-8 as U+FFFD.
QString shownText(TextView stored);
QString shownPath(const FsPath& path);
// The last name of the path, shown.
QString shownLastName(const FsPath& path);
// The path as plain text (for the clipboard): its characters as they are,
// bytes that are not UTF-8 as U+FFFD.
QString pathText(const FsPath& path);

// "file://" and every byte of the path that a URL may not hold as it is,
// percent-encoded; pathOfUrl gives the bytes back.
QUrl fileUrl(const FsPath& path);
FsPath pathOfUrl(const QUrl& url);

// A regular file (a link to one counts).
bool isRegularFile(const FsPath& path);
// A regular file opened for reading by its bytes; null when it cannot be
// opened or is no regular file (a pipe or a device is never waited on).
std::unique_ptr<QFile> openForReading(const FsPath& path);

// The icon theme's picture of a file type, or the plain file icon.
QIcon typeIcon(const QMimeType& type);
// The picture of the file's own type: by its name and, when `readContent`,
// its first bytes (which reads the file, slow on a network disk).
QIcon fileIcon(const FsPath& path, bool readContent);

}  // namespace mrv
