#pragma once

#include <QWidget>
#include <array>
#include <map>
#include <string>

#include "core/Text.h"
#include "core/TextFile.h"
#include "search/FocusCode.h"
#include "search/MediaFields.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace mrv {

struct SearchRequest;
enum class ContentKind;

// The search criteria panel: the search box and its options menu, the
// content box with its options menu (text, music or photo), the photo and
// music criteria panels, the date and size ranges and the search button. It
// holds no search itself: a click on BitBttnSearch (or Enter in one of the
// boxes) emits searchClicked after the histories were written. It tells
// which of its controls was used last, and the search box's options, which
// the preview's search bar follows.
class TSearchPanel : public QWidget {
  Q_OBJECT
public:
  explicit TSearchPanel(QWidget* parent = nullptr);

  // The histories search.ini and content.ini in this folder (ending with
  // "/"): loaded now when they exist, written at every search click.
  void loadHistories(const std::string& iniFolder);
  // The setup dialog's clear buttons: back to the built-in items, file gone.
  void clearSearchHistory();
  void clearContentHistory();

  // The criteria as the controls hold them (the databases are not the
  // panel's). An empty search box is set to "*", empty number boxes to "0".
  SearchRequest takeRequest();

  // The click on BitBttnSearch: tells the search button as the control used
  // last and writes both histories, then emits searchClicked.
  void BitBttnSearchClick();
  // The content mode items and the photo/music button.
  void SearchTextPopClick();
  void checkMp3PopClick();
  void EXIF1Click();
  void BitBttnEXIFClick();
  ContentKind contentMode() const;
  // Search while typing (the setup option).
  void setSearchWhileTyping(bool on);
  QString searchText() const;
  // Sets the search box's text as a search from the desktop asks.
  void setSearchText(const QString& text);
  // The button's caption: "Stop" while a search runs, "Search" otherwise.
  void setBusy(bool busy);

  // Gives the control of a focus code the keyboard focus; false when the
  // code names none of the panel's controls.
  bool focusControl(FocusCode code);

  // Captions and hints from the interface texts (after a language change).
  void retranslate();

signals:
  void searchClicked();
  // The search text changed and the typing paused.
  void typedSearch();
  // One of the panel's controls was used (entered, clicked).
  void focusUsed(FocusCode code);
  // "Case Sensitive" or "Whole Word" of the search box changed.
  void findOptionsChanged(bool caseSensitive, bool wholeWord);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void buildControls();
  void buildPhotoPanel(QWidget* area);
  void buildMusicPanel(QWidget* area);
  void buildMenus();
  void watchEnter(QWidget* w);
  void popUnder(QMenu* menu, QToolButton* button);
  void addToHistory(QComboBox* box);
  void writeHistory(QComboBox* box, const char* fileName);
  // Music or photo mode, with its button's caption.
  void chooseCriteriaMode(QAction* mode, const QString& caption);
  void contentToggled(bool on);
  // Shows the widgets of the mode, the criteria panel and "Content" in
  // effect, and hides the others.
  void showMode();
  void fitExifButton();

  QComboBox* nxCbbSearch = nullptr;
  QToolButton* BitBttnOptionSearch = nullptr;
  QCheckBox* chkContent = nullptr;
  QComboBox* nxCbbContent = nullptr;
  QPushButton* BitBttnEXIF = nullptr;
  QToolButton* BitBttnContent1 = nullptr;
  QCheckBox* chkDateSelect = nullptr;
  QDateEdit* nxdtpckrSearchDate1 = nullptr;
  QDateEdit* nxdtpckrSearchDate2 = nullptr;
  QCheckBox* chkSizeSelect = nullptr;
  QLineEdit* NumEdit1 = nullptr;
  QComboBox* nxCbbSize1 = nullptr;
  QLineEdit* NumEdit2 = nullptr;
  QComboBox* nxCbbSize2 = nullptr;
  QPushButton* BitBttnSearch = nullptr;

  QWidget* tntpnlRanges = nullptr;  // the date and size ranges
  QWidget* tntpnlEXIF = nullptr;
  QComboBox* nxCbbFlash = nullptr;
  QWidget* PanelMp3 = nullptr;

  QMenu* tntpmnPopupMenuSearch = nullptr;
  QAction* CaseSensitive1 = nullptr;
  QAction* WholeWord1 = nullptr;
  QMenu* tntpmnPopupMenuContent = nullptr;
  QAction* SearchTextPop = nullptr;
  QAction* TntMenuItem1 = nullptr;  // "  Case Sensitive"
  QAction* TntMenuItem2 = nullptr;  // "  Whole Word"
  QAction* checkMp3Pop = nullptr;
  QAction* EXIF1 = nullptr;

  std::string iniFolder_;
  // What each history file holds as this window last wrote it.
  std::map<std::string, Lines> writtenHistory_;
  bool busy_ = false;
  bool searchWhileTyping_ = false;
  QTimer* typingPause_ = nullptr;
  QActionGroup* modeGroup_ = nullptr;
  QAction* checkedMode_ = nullptr;
  // The music or photo criteria are on show (BitBttnEXIF opens and shuts them).
  bool criteriaOpen_ = false;
  // The boxes of the fields in their tables' order (a text field's second is null).
  std::array<std::array<QLineEdit*, 2>, std::size(kPhotoFields)> photoEdits_{};
  std::array<QLineEdit*, std::size(kMusicFields)> musicEdits_{};
  std::array<QLabel*, std::size(kPhotoFields) + 1> photoLabels_{};  // and the flash list's
  std::array<QLabel*, std::size(kMusicFields)> musicLabels_{};
};

}  // namespace mrv
