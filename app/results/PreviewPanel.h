#pragma once
// The preview beside the result grid: the viewer shows a file in a chosen
// mode (text, binary, hexadecimal, Unicode or UTF-8 text, image, or "Auto"
// to tell from the file), with a search bar for the text; "Thumbnails"
// shows a picture per item given instead. The track bar sets the text size
// or zooms an image in the viewer, and the thumbnail size in the thumbnail
// view.
//
// It knows nothing of the result list: the owner gives it the file or the
// items to show, the search's options and found phrases, and carries out
// its requests (open, copy the paths, move to the trash).
//
// Files are read, never held open: a text view holds at most the first
// 4 MB of a file, a hexadecimal one the first 256 KB, so a huge file costs
// no more than that.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "results/FilePaths.h"
#include "results/PreviewItem.h"
#include "results/PreviewText.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QStackedWidget;

namespace mrv {

class ThumbnailView;

class PreviewPanel : public QWidget {
  Q_OBJECT
public:
  enum class Mode { Auto, Text, Binary, Hex, Image, Unicode, Utf8, Thumbnails };

  explicit PreviewPanel(QWidget* parent = nullptr);

  // Shows the file in the chosen mode; a path that is no file (or none)
  // shows nothing.
  void showFile(const FsPath& path);
  // The thumbnail view's items (in the Thumbnails mode).
  void showThumbnails(const QList<PreviewItem>& items);
  // The viewer and the thumbnail view show nothing.
  void clear();
  // How the search bar finds: the search's own options.
  void setFindOptions(bool caseSensitive, bool wholeWord);
  // The content phrases of a finished search, for the search bar.
  void setFindWords(const QStringList& words);
  // Beside the results, or below them: the side that faces them keeps a gap.
  void setAtSide(bool atSide);
  void retranslate();

  void chooseMode(Mode mode);
  Mode mode() const { return mode_; }
  // What the viewer shows: the file, and whether as a picture.
  const FsPath& shownPath() const { return shownPath_; }
  bool showingImage() const { return showingImage_; }
  // Finds in the viewer's text from the start; false when not found.
  bool find(const QString& text);
  bool findNext(bool backwards);

signals:
  // A mode was chosen: the owner gives the selection again.
  void modeChosen(Mode mode);
  void openRequested(const FsPath& path);
  void copyPathsRequested(const FsPaths& paths);
  void trashRequested(const FsPaths& paths);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildViews();
  void buildFindBar();
  void buildModeMenu();
  void buildOptionMenus();
  void closeViewer();
  // Shows the file in the mode chosen (the viewer shows nothing before).
  void read(const FsPath& path);
  bool findText(const QString& text, bool backwards);
  void showImage();
  void trackBarMoved(int position);
  void setTrackBar(int minimum, int maximum, int position);

  QLabel* tntpnl3 = nullptr;  // the caption "Preview"
  QSlider* TntTrackBar1 = nullptr;
  QPushButton* BitBttn1 = nullptr;
  QMenu* tntpmnPopupMenuPreview = nullptr;
  QAction* actWordWrap = nullptr;
  QAction* actFitImage = nullptr;
  QStackedWidget* pages_ = nullptr;
  QStackedWidget* atvwrViewer = nullptr;
  QPlainTextEdit* textView_ = nullptr;
  QScrollArea* imageArea_ = nullptr;
  QLabel* imageView_ = nullptr;
  ThumbnailView* EasyThum = nullptr;
  QWidget* tntpnl18 = nullptr;     // the search bar
  QComboBox* CbbSearchUpDown = nullptr;
  QPushButton* btn1 = nullptr;  // previous
  QPushButton* btn2 = nullptr;  // next

  Mode mode_ = Mode::Auto;
  TextEncoding encoding_ = TextEncoding::Ansi;  // of the Text mode
  QActionGroup* modes_ = nullptr;
  bool findCaseSensitive_ = false;
  bool findWholeWord_ = false;
  FsPath shownPath_;
  bool showingImage_ = false;
  QImage image_;  // the picture shown, unscaled
  double zoom_ = 1.0;
  int rotation_ = 0;  // degrees clockwise
  QObject* imageViewport_ = nullptr;  // watched, kept for the event filter
  int lastZoomPosition_ = 4;
  bool restartPending_ = false;
};

}  // namespace mrv
