/*
 * Shows a picture in a label inside a scroll area, rescaling it in show() from the unscaled
 * image_, the quarter-turn rotation_ and zoom_. open reads the picture and resets the rotation and
 * zoom. The menu actions and zoomStep change rotation_ or zoom_ and then call show(). A resize of
 * the viewport also calls show() through the event filter, so the fitted size follows the view.
 * close empties image_, and from then on show() and the actions do nothing until a picture opens
 * again.
 */
#include "results/viewer/ImageMode.h"

#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <functional>

#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
constexpr double kZoomStep = 1.25;
}  // namespace

ImageMode::ImageMode(QWidget* parent) : QObject(parent) {
  imageArea_ = new QScrollArea(parent);
  imageArea_->setAlignment(Qt::AlignCenter);
  imageView = named(new QLabel(imageArea_), "imageView");
  imageView->setAlignment(Qt::AlignCenter);
  imageArea_->setWidget(imageView);
  imageArea_->setWidgetResizable(true);
  // The viewport is kept so eventFilter can compare against this pointer instead of asking
  // imageArea_ while the views are being destroyed.
  imageViewport_ = imageArea_->viewport();
  imageViewport_->installEventFilter(this);
  buildMenu(parent);
}

bool ImageMode::isPicture(const FsPath& path) {
  // With no format given, QImageReader judges from the file's content, so a picture with any name
  // or suffix counts.
  const std::unique_ptr<QFile> f = openForReading(path);
  return f && QImageReader(f.get()).canRead();
}

void ImageMode::buildMenu(QWidget* parent) {
  Multimedia1 = named(new QMenu(parent), "Multimedia1");
  Multimedia1->menuAction()->setObjectName(QStringLiteral("Multimedia1"));
  FitImagetoWindow1 = Multimedia1->addAction(QString());
  FitImagetoWindow1->setObjectName(QStringLiteral("FitImagetoWindow1"));
  FitImagetoWindow1->setCheckable(true);
  FitImagetoWindow1->setChecked(true);
  // Toggling the fit redraws at once; show() returns early when no picture is loaded.
  connect(FitImagetoWindow1, &QAction::toggled, this, &ImageMode::show);
  ImageEffect1 = named(Multimedia1->addMenu(QString()), "ImageEffect1");
  ImageEffect1->menuAction()->setObjectName(QStringLiteral("ImageEffect1"));
  Zoom1 = named(Multimedia1->addMenu(QString()), "Zoom1");
  Zoom1->menuAction()->setObjectName(QStringLiteral("Zoom1"));
  // These act only on a picture on show.
  const auto onImage = [this](QMenu* menu, const char* name, std::function<void()> act) {
    QAction* a = menu->addAction(QString());
    a->setObjectName(QLatin1String(name));
    // Each effect runs only with a picture loaded, and show() follows so the change appears at
    // once.
    connect(a, &QAction::triggered, this, [this, act] {
      if (!image_.isNull()) {
        act();
        show();
      }
    });
    return a;
  };
  // One quarter turn right each time: 0, 90, 180, 270, then back to 0.
  RotatetotheRight1 = onImage(ImageEffect1, "RotatetotheRight1", [this] { rotation_ = (rotation_ + 90) % 360; });
  // Adding 270 turns a quarter left while keeping the value in 0..359, e.g. 0 becomes 270.
  RotatetotheLeft1 = onImage(ImageEffect1, "RotatetotheLeft1", [this] { rotation_ = (rotation_ + 270) % 360; });
  // As in zoomStep, stepping from the original size (zoom_ 0) starts from 1.0, the fitted size.
  ZoomIn1 = onImage(Zoom1, "ZoomIn1", [this] { zoom_ = (zoom_ > 0 ? zoom_ : 1.0) * kZoomStep; });
  ZoomOut1 = onImage(Zoom1, "ZoomOut1", [this] { zoom_ = (zoom_ > 0 ? zoom_ : 1.0) / kZoomStep; });
  OriginalSize1 = onImage(Zoom1, "OriginalSize1", [this] { zoom_ = 0; });
}

// The menu is built with empty texts; this fills them and can run again when the language changes.
void ImageMode::retranslate() {
  Multimedia1->setTitle(qText("01000530"_text));
  FitImagetoWindow1->setText(qText("01000540"_text));
  ImageEffect1->setTitle(qText("01000580"_text));
  RotatetotheRight1->setText(qText("01000590"_text));
  RotatetotheLeft1->setText(qText("01000600"_text));
  Zoom1->setTitle(qText("01000610"_text));
  ZoomIn1->setText(qText("01000620"_text));
  ZoomOut1->setText(qText("01000630"_text));
  OriginalSize1->setText(qText("01000640"_text));
}

QWidget* ImageMode::widget() { return imageArea_; }

bool ImageMode::open(const FsPath& path) {
  // Closing first means a failed read leaves image_ null, so the view shows nothing and open
  // returns false.
  close();
  if (const std::unique_ptr<QFile> file = openForReading(path)) {
    QImageReader reader(file.get());
    // Applies the orientation the file records, so the picture is already upright before rotation_
    // is applied.
    reader.setAutoTransform(true);
    image_ = reader.read();
  }
  if (image_.isNull())
    return false;
  // Each new picture starts fitted and unturned, whatever the previous one had.
  zoom_ = 1.0;
  rotation_ = 0;
  show();
  return true;
}

void ImageMode::close() {
  image_ = QImage();
  imageView->clear();
}

bool ImageMode::zoomStep(bool in) {
  if (image_.isNull())
    return false;
  if (zoom_ <= 0)
    zoom_ = 1.0;  // from the original size, step as from the fitted one
  zoom_ = in ? zoom_ * kZoomStep : zoom_ / kZoomStep;
  show();
  return true;
}

void ImageMode::show() {
  if (image_.isNull())
    return;
  // The rotated copy is made only when needed; the unturned image is used as it is.
  const QImage turned = rotation_ == 0 ? image_ : image_.transformed(QTransform().rotate(rotation_));
  // Zoom 0 is the original size; otherwise fitted to the view (when asked)
  // and zoomed in steps from there.
  QSize size = turned.size();
  if (zoom_ > 0) {
    // Example: a 2000x1000 picture in an 800x600 viewport with the fit on is scaled to 800x400,
    // and one zoom step in makes it 1000x500.
    const QSize room = imageArea_->viewport()->size().boundedTo(QSize(4096, 4096));
    if (FitImagetoWindow1->isChecked() && (size.width() > room.width() || size.height() > room.height()))
      size.scale(room, Qt::KeepAspectRatio);
    // Each side is capped separately; the KeepAspectRatio scaling below still keeps the
    // proportions inside that box.
    size = (QSizeF(size) * zoom_).toSize().boundedTo(QSize(16384, 16384));
  }
  // A target of 0x0 is raised to 1x1 so that many zoom-out steps never ask for an empty scale. At
  // zoom 0 the sizes match and the picture is shown unscaled.
  imageView->setPixmap(QPixmap::fromImage(
      size == turned.size() ? turned
                            : turned.scaled(size.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool ImageMode::eventFilter(QObject* watched, QEvent* event) {
  // Compared with the viewport kept at installation: events still come
  // while the views are being destroyed, when they must not be called.
  if (watched == imageViewport_ && event->type() == QEvent::Resize && !image_.isNull())
    show();
  // Returning false lets the viewport handle its own resize as usual.
  return false;
}

}  // namespace mrv
