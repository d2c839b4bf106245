#pragma once
// The viewer's picture view: fitted to the view or at its own size, turned
// in quarter turns and zoomed in steps. Its menu "Multimedia" holds these
// options.
#include <QImage>
#include <QObject>

#include "results/viewer/ViewerMode.h"

class QAction;
class QLabel;
class QScrollArea;

namespace mrv {

class ImageMode : public QObject, public ViewerMode {
  Q_OBJECT
public:
  explicit ImageMode(QWidget* parent);

  // Whether the file is a picture the program can read, as the file says.
  static bool isPicture(const FsPath& path);

  QWidget* widget() override;
  bool open(const FsPath& path) override;
  void close() override;
  bool zoomStep(bool in) override;
  QMenu* menu() override { return Multimedia1; }
  void retranslate() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildMenu(QWidget* parent);
  void show();

  QScrollArea* imageArea_ = nullptr;
  QLabel* imageView = nullptr;
  QObject* imageViewport_ = nullptr;  // watched, kept for the event filter
  QMenu* Multimedia1 = nullptr;
  QAction* FitImagetoWindow1 = nullptr;
  QMenu* ImageEffect1 = nullptr;
  QAction* RotatetotheRight1 = nullptr;
  QAction* RotatetotheLeft1 = nullptr;
  QMenu* Zoom1 = nullptr;
  QAction* ZoomIn1 = nullptr;
  QAction* ZoomOut1 = nullptr;
  QAction* OriginalSize1 = nullptr;
  QImage image_;  // the picture shown, unscaled
  double zoom_ = 1.0;  // 0: the original size
  int rotation_ = 0;   // degrees clockwise
};

}  // namespace mrv
