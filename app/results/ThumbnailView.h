#pragma once
// The preview's thumbnail view EasyThum: a picture per item, made when the
// item comes on screen and kept up to a bound that shrinks as the pictures
// grow. Items drag out as file addresses, as the result grid's rows do; a
// double-click or Enter opens an item, and the menu of the selected ones
// opens them, copies their paths or moves them to the trash (requests the
// owner carries out).
#include <QList>
#include <QListWidget>
#include <QSet>

#include "results/PreviewItem.h"

class QMenu;

namespace mrv {

class ThumbnailView : public QListWidget {
  Q_OBJECT
public:
  explicit ThumbnailView(QWidget* parent = nullptr);

  void setItems(const QList<PreviewItem>& items);
  void clearItems();
  // The size of the pictures: 1 small, 2 middle, 3 large.
  void setSizeStep(int step);
  // "Original Icons": a file without a picture of its own shows the icon of
  // its content (the file is read) rather than of its extension.
  void setOriginalIcons(bool on);
  // Every picture is made again as it comes on screen (an option changed).
  void refresh();

signals:
  void openRequested(const FsPath& path);
  void copyPathsRequested(const FsPaths& paths);
  void trashRequested(const FsPaths& paths);

protected:
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
  Qt::DropActions supportedDropActions() const override;
  void paintEvent(QPaintEvent* event) override;

private:
  void buildMenu();
  FsPaths selectedPaths() const;
  void makeVisibleThumbnails();
  QIcon thumbnailFor(const FsPath& path, bool folder) const;

  QMenu* popThumbnails = nullptr;
  int thumbWidth_ = 160, thumbHeight_ = 120, thumbCacheLimit_ = 100;
  bool originalIcons_ = false;
  QSet<int> resolvedThumbnails_;
};

}  // namespace mrv
