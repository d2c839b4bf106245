/*
 * Shows preview items as a grid of thumbnails made lazily. setItems fills the list with a name,
 * path and folder flag per item. Each paint first runs makeVisibleThumbnails, which gives each
 * on-screen item that has no picture yet one from thumbnailFor: the file's own image, else a PDF's
 * first page, else the desktop's cached thumbnail, else its type icon. resolvedThumbnails_ holds
 * the row numbers that have a picture; refresh, setSizeStep and clearItems empty it so pictures
 * are made again. Activation and the context menu turn the selected items' paths into signals for
 * the owner.
 */
#include "results/ThumbnailView.h"

#include <QFileIconProvider>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPdfDocument>
#include <QUrl>
#include <algorithm>

#include "results/FilePaths.h"
#include "results/ThumbnailCache.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// Thumbnail width, height and how many pictures are kept, per size step.
struct ThumbSize {
  // cacheLimit bounds how many rows keep a picture at once, and it falls as the pictures grow.
  int width, height, cacheLimit;
};
constexpr ThumbSize kThumbSizes[] = {{120, 90, 150}, {160, 120, 100}, {200, 150, 50}};

// Item data roles: the path's raw bytes, and whether the item is a folder.
constexpr int kPathRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;

// A picture centred on a canvas of exactly the thumbnail size.
QIcon onCanvas(const QImage& picture, int width, int height, const QColor& background) {
  QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(background);
  QPainter p(&canvas);
  // The offsets are integer halves of the spare room: a 120 by 90 picture on a 160 by 120 canvas
  // is drawn at (20, 15).
  p.drawImage((width - picture.width()) / 2, (height - picture.height()) / 2, picture);
  p.end();
  return QIcon(QPixmap::fromImage(canvas));
}

}  // namespace

ThumbnailView::ThumbnailView(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("EasyThum"));
  setViewMode(QListView::IconMode);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformItemSizes(true);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::CopyAction);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // Starts at the middle step, 160 by 120 pictures.
  setSizeStep(2);
  buildMenu();
  connect(this, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { emit openRequested(item->data(kPathRole).toByteArray()); });
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The menu opens only over a selection, since each of its actions works on the selected items.
    if (!selectedItems().isEmpty())
      popThumbnails->popup(viewport()->mapToGlobal(at));
  });
}

void ThumbnailView::buildMenu() {
  popThumbnails = named(new QMenu(this), "popThumbnails");
  QAction* open = popThumbnails->addAction(qText("01000230"_text));
  open->setObjectName(QStringLiteral("actThumbOpen"));
  connect(open, &QAction::triggered, this, [this] {
    for (const FsPath& path : selectedPaths())
      emit openRequested(path);
  });
  QAction* copyPath = popThumbnails->addAction(qText(texts::CopyPath));
  copyPath->setObjectName(QStringLiteral("actThumbCopyPath"));
  connect(copyPath, &QAction::triggered, this, [this] { emit copyPathsRequested(selectedPaths()); });
  popThumbnails->addSeparator();
  QAction* trash = popThumbnails->addAction(qText(texts::MoveToTrash));
  trash->setObjectName(QStringLiteral("actThumbTrash"));
  connect(trash, &QAction::triggered, this, [this] { emit trashRequested(selectedPaths()); });
}

FsPaths ThumbnailView::selectedPaths() const {
  FsPaths out;
  for (const QListWidgetItem* item : selectedItems())
    out.append(item->data(kPathRole).toByteArray());
  return out;
}

void ThumbnailView::clearItems() {
  clear();
  resolvedThumbnails_.clear();
}

void ThumbnailView::setItems(const QList<PreviewItem>& items) {
  clearItems();
  // Updates stay off while the items are added, so the view is not repainted once per item.
  setUpdatesEnabled(false);
  for (const PreviewItem& shown : items) {
    auto* item = new QListWidgetItem(shownLastName(shown.path), this);
    item->setData(kPathRole, shown.path);
    item->setData(kFolderRole, shown.folder);
    item->setToolTip(shownPath(shown.path));
    // The whole cell from the start: the picture comes when the item is
    // painted, and an item measured without it would stay a thin bar.
    item->setSizeHint(gridSize());
  }
  setUpdatesEnabled(true);
}

void ThumbnailView::setSizeStep(int step) {
  // Steps outside 1 to 3 are clamped, and step n takes entry n-1: step 2 gives 160 by 120
  // pictures, with at most 100 kept.
  const ThumbSize& t = kThumbSizes[std::clamp(step, 1, 3) - 1];
  thumbWidth_ = t.width;
  thumbHeight_ = t.height;
  thumbCacheLimit_ = t.cacheLimit;
  setIconSize(QSize(thumbWidth_, thumbHeight_));
  // The cell adds room around the picture for the name below it: 160 by 120 gives a 185 by 175
  // cell.
  setGridSize(QSize(thumbWidth_ + 25, thumbHeight_ + 55));
  // Every picture is made again at the new size as it comes on screen.
  for (int i = 0; i < count(); ++i)
    item(i)->setSizeHint(gridSize());
  refresh();
}

void ThumbnailView::setOriginalIcons(bool on) {
  if (originalIcons_ == on)
    return;
  originalIcons_ = on;
  refresh();
}

void ThumbnailView::refresh() {
  // Icons are only dropped here; the next paint makes them again for the items on screen.
  resolvedThumbnails_.clear();
  for (int i = 0; i < count(); ++i)
    item(i)->setIcon(QIcon());
  viewport()->update();
}

QStringList ThumbnailView::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* ThumbnailView::mimeData(const QList<QListWidgetItem*>& items) const {
  QList<QUrl> urls;
  for (const QListWidgetItem* item : items)
    urls.append(fileUrl(item->data(kPathRole).toByteArray()));
  // The data is handed to Qt's drag, which takes it over.
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

Qt::DropActions ThumbnailView::supportedDropActions() const {
  return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

void ThumbnailView::paintEvent(QPaintEvent* event) {
  // Pictures are set before the base class paints, so items coming on screen show them in this
  // pass.
  makeVisibleThumbnails();
  QListWidget::paintEvent(event);
}

QIcon ThumbnailView::thumbnailFor(const FsPath& path, bool folder) const {
  const QColor background = palette().color(QPalette::Base);
  // Only a regular file that is not a folder is opened; every later step except the type icon
  // needs this open file.
  const std::unique_ptr<QFile> file = !folder && isRegularFile(path) ? openForReading(path) : nullptr;
  if (file) {
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    if (reader.canRead()) {
      // The requested size keeps the aspect ratio within the thumbnail: 4000 by 3000 becomes 160
      // by 120.
      QSize size = reader.size();
      if (size.isValid()) {
        size.scale(QSize(thumbWidth_, thumbHeight_), Qt::KeepAspectRatio);
        reader.setScaledSize(size);  // decoders that can scale do it while reading
      }
      QImage picture = reader.read();
      if (!picture.isNull()) {
        // A decoder that ignores the scaled size returns the full image, which is scaled down
        // here.
        if (picture.width() > thumbWidth_ || picture.height() > thumbHeight_)
          picture = picture.scaled(thumbWidth_, thumbHeight_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return onCanvas(picture, thumbWidth_, thumbHeight_, background);
      }
    }
  }
  // A PDF's first page, drawn as the preview draws it.
  if (file && shownLastName(path).endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
    QPdfDocument document;
    // The PDF is loaded again by its decoded name rather than from the open file; page 0's point
    // size, fitted to the thumbnail, is the render size.
    if (document.load(QFile::decodeName(path)) == QPdfDocument::Error::None && document.pageCount() > 0) {
      const QSize page = document.pagePointSize(0).toSize().scaled(thumbWidth_, thumbHeight_, Qt::KeepAspectRatio);
      const QImage first = document.render(0, page);
      if (!first.isNull())
        return onCanvas(first, thumbWidth_, thumbHeight_, background);
    }
  }
  // A picture the desktop's file manager made of it (a video's frame, a
  // document's first page).
  if (file) {
    // Reached only when neither an image decoder nor the PDF reader produced a picture.
    QImage cached = cachedThumbnail(path, QSize(thumbWidth_, thumbHeight_));
    if (!cached.isNull()) {
      if (cached.width() > thumbWidth_ || cached.height() > thumbHeight_)
        cached = cached.scaled(thumbWidth_, thumbHeight_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      return onCanvas(cached, thumbWidth_, thumbHeight_, background);
    }
  }
  // No picture of its own: its type's icon, 64 pixels; by its content only
  // with "Original Icons" (a network file is read only when asked for).
  static const QFileIconProvider icons;
  const QIcon icon = folder ? icons.icon(QFileIconProvider::Folder) : fileIcon(path, originalIcons_);
  // The icon's pixmap may come out smaller than asked, so it is forced to exactly 64 by 64 before
  // it is centred.
  return onCanvas(icon.pixmap(64, 64).toImage().scaled(64, 64), thumbWidth_, thumbHeight_, background);
}

void ThumbnailView::makeVisibleThumbnails() {
  const QRect visible = viewport()->rect();
  // Every item is checked on each paint; only unresolved items that intersect the viewport get a
  // picture.
  for (int i = 0; i < count(); ++i) {
    QListWidgetItem* it = item(i);
    if (resolvedThumbnails_.contains(i) || !visualItemRect(it).intersects(visible))
      continue;
    // Past the bound the pictures start over: larger ones are kept fewer.
    if (resolvedThumbnails_.size() > thumbCacheLimit_) {
      for (int r : std::as_const(resolvedThumbnails_))
        if (QListWidgetItem* old = item(r))
          old->setIcon(QIcon());
      resolvedThumbnails_.clear();
    }
    resolvedThumbnails_.insert(i);
    it->setIcon(thumbnailFor(it->data(kPathRole).toByteArray(), it->data(kFolderRole).toBool()));
  }
}

}  // namespace mrv
