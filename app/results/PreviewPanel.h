#pragma once
// The preview beside the result grid: the viewer shows a file in a chosen
// mode ("Auto" tells the mode from the file), with a search bar for text;
// "Thumbnails" shows a picture per item given instead. The track bar sets
// the text size or zooms a picture in the viewer, and the thumbnail size in
// the thumbnail view. Each way of showing a file is a mode of its own
// (results/viewer/); this panel chooses the mode and lays it out.
//
// It knows nothing of the result list: the owner gives it the file or the
// items to show, the search's options and found phrases, and carries out
// its requests (open, copy the paths, move to the trash, change the layout).
//
// Files are read, never held open (but a PDF on show): a text view holds at
// most the first 4 MB of a file, a hexadecimal one the first 256 KB.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "results/FilePaths.h"
#include "results/PreviewItem.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace mrv {

class ImageMode;
class MediaMode;
class RtfMode;
class TextMode;
class ThumbnailView;
class ViewerMode;
class WebMode;

class PreviewPanel : public QWidget {
  Q_OBJECT
public:
  // In the order of the preview menu's items.
  enum class Mode { Auto, Text, Binary, Hex, Image, Web, Unicode, Utf8, Thumbnails };

  explicit PreviewPanel(QWidget* parent = nullptr);
  ~PreviewPanel() override;

  // Shows the file in the chosen mode; a path that is no file (or none)
  // shows nothing.
  void showFile(const FsPath& path);
  // The thumbnail view's items (in the Thumbnails mode).
  void showThumbnails(const QList<PreviewItem>& items);
  // The viewer and the thumbnail view show nothing.
  void clear();
  // How the search bar finds: the content search's own options.
  void setFindOptions(bool caseSensitive, bool wholeWord);
  // The content phrases of a finished search, for the search bar; none
  // (a new search) hides the bar.
  void setFindWords(const QStringList& words);
  // Beside the results, or below them: the side that faces them keeps a gap.
  void setAtSide(bool atSide);
  // The result options: thumbnails follow "Original Icons", and are made
  // again after either option changed.
  void setOriginalIcons(bool on);
  void refreshThumbnails();
  // The keyboard focus to the viewer's view on show (the Search tab gives it
  // back there when the viewer was used last).
  void focusViewer();
  void retranslate();

  void chooseMode(Mode mode);
  Mode mode() const { return mode_; }
  // What the viewer shows: the file, and whether as a picture.
  const FsPath& shownPath() const { return shownPath_; }
  bool showingImage() const;
  // The mode showing the file, or none.
  ViewerMode* shownMode() const { return shown_; }
  // Finds in the viewer's text from the start; false when not found.
  bool find(const QString& text);
  bool findNext(bool backwards);

  TextMode* textMode() const { return text_; }
  ImageMode* imageMode() const { return image_; }
  RtfMode* rtfMode() const { return rtf_; }
  WebMode* webMode() const { return web_; }
  MediaMode* mediaMode() const { return media_; }

signals:
  // A mode was chosen: the owner gives the selection again.
  void modeChosen(Mode mode);
  void openRequested(const FsPath& path);
  void copyPathsRequested(const FsPaths& paths);
  void trashRequested(const FsPaths& paths);
  // "Change Layout": the preview moves below the results or beside them.
  void changeLayoutRequested();
  // A mouse button pressed in the viewer.
  void viewerPressed();

private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Watches the viewer's widgets, and those added later, for presses.
  void watchPresses(QObject* object);
  void buildViews();
  void buildFindBar();
  void buildMenu();
  void closeViewer();
  // Shows the file in the mode chosen (the viewer shows nothing before).
  void read(const FsPath& path);
  // The mode "Auto" gives the file.
  Mode autoModeOf(const FsPath& path) const;
  bool openIn(ViewerMode* mode, const FsPath& path);
  bool findText(const QString& text, bool backwards);
  void trackBarMoved(int position);
  void setTrackBar(int minimum, int maximum, int position);

  QLabel* tntpnl3 = nullptr;  // the caption "Preview"
  QSlider* TntTrackBar1 = nullptr;
  QPushButton* BitBttn1 = nullptr;
  QMenu* tntpmnPopupMenuPreview = nullptr;
  QAction* changelayout = nullptr;
  QStackedWidget* pages_ = nullptr;
  QStackedWidget* atvwrViewer = nullptr;
  ThumbnailView* EasyThum = nullptr;
  QWidget* tntpnl18 = nullptr;  // the search bar
  QComboBox* CbbSearchUpDown = nullptr;
  QPushButton* btn1 = nullptr;  // previous
  QPushButton* btn2 = nullptr;  // next

  TextMode* text_ = nullptr;
  ImageMode* image_ = nullptr;
  RtfMode* rtf_ = nullptr;
  WebMode* web_ = nullptr;
  MediaMode* media_ = nullptr;
  QList<ViewerMode*> modes_;
  ViewerMode* shown_ = nullptr;

  Mode mode_ = Mode::Auto;
  QActionGroup* modeItems_ = nullptr;
  bool findCaseSensitive_ = false;
  bool findWholeWord_ = false;
  FsPath shownPath_;
  int lastZoomPosition_ = 4;
  bool restartPending_ = false;
};

}  // namespace mrv
