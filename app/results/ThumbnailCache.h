#pragma once
// The desktop's shared thumbnail cache, as freedesktop.org's desktops keep
// it: file managers keep a PNG per file they have shown, named
// by the MD5 of the file's URI, in $XDG_CACHE_HOME/thumbnails/normal (128
// pixels), large (256) and larger folders. A picture counts only while its
// "Thumb::MTime" is the file's modification time. The preview takes from
// there the pictures of files it cannot read itself: videos, PDFs, office
// files.
#include <QImage>
#include <QString>
#include <QStringList>

#include "results/FilePaths.h"

namespace mrv {

// The file's URI as the cache names it: "file://" and the path, every byte
// but letters, digits, "-_.!~*'()/&=:@+$," percent-encoded (upper case).
QByteArray thumbnailUri(const FsPath& path);
// The cache's own folder: $XDG_CACHE_HOME/thumbnails, by default
// ~/.cache/thumbnails.
QString thumbnailCacheHome();
// Where the file's picture may be, best fit for this size first.
QStringList thumbnailCachePaths(const FsPath& path, QSize wanted, const QString& cacheHome = thumbnailCacheHome());
// The cached picture of the file, or a null one when the cache holds none
// for the file as it is now.
QImage cachedThumbnail(const FsPath& path, QSize wanted, const QString& cacheHome = thumbnailCacheHome());

}  // namespace mrv
