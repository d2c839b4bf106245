#pragma once
// The preview beside the result grid: the viewer shows the current row's
// file in a chosen mode (text, binary, hexadecimal, Unicode or UTF-8 text,
// image, or "Auto" to tell from the file), with a search bar for the text;
// "Thumbnails" shows a picture per selected row instead. The track bar
// sets the text size or zooms an image in the viewer, and the thumbnail
// size in the thumbnail view.
//
// Files are read, never held open: a text view holds at most the first
// 4 MB of a file, a hexadecimal one the first 256 KB, so a huge file costs
// no more than that. Thumbnails are made only for the items on screen and
// kept up to a bound that shrinks as they grow.
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include "results/PreviewText.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QWidget;

namespace mrv {

class TMainForm;
class ResultList;

class PreviewPanel : public QObject {
  Q_OBJECT
public:
  enum class Mode { Auto, Text, Binary, Hex, Image, Unicode, Utf8, Thumbnails };

  PreviewPanel(TMainForm& form, ResultList& results, QObject* parent = nullptr);

  // The row that became current, or the selection, changed.
  void selectionChanged();
  // The viewer drops its file and shows nothing.
  void closeViewer();
  // Removes every thumbnail (and the pictures made for them).
  void clearThumbnails();
  // The content phrases of a finished search, for the search bar.
  void setFindWords(const QStringList& words);
  void chooseMode(Mode mode);

  Mode mode() const { return mode_; }
  // What the viewer shows: the file, and whether as a picture.
  const QString& shownPath() const { return shownPath_; }
  bool showingImage() const { return showingImage_; }
  // Finds in the viewer's text from the start; false when not found.
  bool find(const QString& text);
  bool findNext(bool backwards);

  // The text and picture options of the preview menu.
  QAction* actWordWrap = nullptr;
  QAction* actFitImage = nullptr;

  QSlider* TntTrackBar1 = nullptr;
  QPushButton* BitBttn1 = nullptr;
  QMenu* tntpmnPopupMenuPreview = nullptr;
  QStackedWidget* pages = nullptr;
  QStackedWidget* atvwrViewer = nullptr;
  QPlainTextEdit* textView = nullptr;
  QScrollArea* imageArea = nullptr;
  QLabel* imageView = nullptr;
  QListWidget* EasyThum = nullptr;
  QMenu* popThumbnails = nullptr;  // the selected thumbnails' menu
  QWidget* tntpnl18 = nullptr;
  QComboBox* CbbSearchUpDown = nullptr;
  QPushButton* btn1 = nullptr;  // previous
  QPushButton* btn2 = nullptr;  // next

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool panelVisible() const;
  bool findText(const QString& text, bool backwards);
  void showFile(const QString& path);
  void showImage();
  void trackBarMoved(int position);
  void fillThumbnails();
  void makeVisibleThumbnails();
  QIcon thumbnailFor(const QString& path, bool folder) const;
  void setTrackBar(int minimum, int maximum, int position);
  void buildOptionMenus();
  void openThumbnail(QListWidgetItem* item);
  void buildThumbnailMenu();

  TMainForm& form_;
  ResultList& results_;
  Mode mode_ = Mode::Auto;
  TextEncoding encoding_ = TextEncoding::Ansi;  // of the Text mode
  QActionGroup* modes_ = nullptr;
  QString shownPath_;
  bool showingImage_ = false;
  QImage image_;  // the picture shown, unscaled
  double zoom_ = 1.0;
  int rotation_ = 0;  // degrees clockwise
  QObject* thumbViewport_ = nullptr;  // watched, kept for the event filter
  QObject* imageViewport_ = nullptr;
  int lastZoomPosition_ = 4;
  int thumbWidth_ = 160, thumbHeight_ = 120, thumbCacheLimit_ = 100;
  QSet<int> resolvedThumbnails_;
  bool restartPending_ = false;
};

}  // namespace mrv
