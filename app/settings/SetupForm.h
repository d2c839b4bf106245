#pragma once
// TSetupForm: language, font and size of all windows, "Minimize to Tray Icon
// on Exit", the result list's coloured lines and original icons, "Search
// while typing", and the
// resets of the two search histories. Language, font, size and the result
// options take effect at once; "Ok" keeps them, "Cancel" puts back what was
// in effect when the dialog opened; the close box keeps what was applied
// and leaves the tray option as it was. Values live in AppSettings and are
// written when the program ends; what a change means for the windows is the
// owner's, told through the signals.
#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace mrv {

struct AppSettings;

class TSetupForm : public QDialog {
  Q_OBJECT
public:
  // The language files are listed from `langFolders`.
  TSetupForm(AppSettings& settings, std::vector<std::string> langFolders, QWidget* parent);

  // Fills the lists from the settings in effect and remembers them as the
  // values "Cancel" goes back to; run each time the dialog opens. Without a
  // font in the settings, or with one that is not installed, the list shows
  // `windowFont`, the family the windows use.
  void prepare(const QString& windowFont);
  void retranslate();

  QLabel* tntpnl4 = nullptr;  // the translation credit line
  QLabel* lblLanguage = nullptr;
  QLabel* lblFont = nullptr;
  QLabel* lblSize = nullptr;
  QComboBox* nxCbbLanguage = nullptr;
  QComboBox* cbbFont = nullptr;
  QComboBox* nxCbbSizeFont = nullptr;
  QCheckBox* chk1 = nullptr;  // Minimize to Tray Icon on Exit
  QCheckBox* chkColorText = nullptr;
  QCheckBox* chkIconsMRV = nullptr;
  QCheckBox* chkSearchWhileTyping = nullptr;
  QPushButton* btn3 = nullptr;  // Clear History of Search
  QPushButton* btn1 = nullptr;  // Clear History of Content
  QPushButton* TntButton1 = nullptr;  // Ok
  QPushButton* TntButton2 = nullptr;  // Cancel

signals:
  // A language file (name with ".lng") chosen in the list.
  void languageChosen(const QString& fileName);
  // The font or its size in the settings changed.
  void fontChosen();
  void coloredLinesChosen(bool on);
  void originalIconsChosen(bool on);
  void searchWhileTypingChosen(bool on);
  // The two history buttons.
  void searchHistoryCleared();
  void contentHistoryCleared();

private:
  void languageChanged();
  void fontChanged();
  void sizeChanged();
  void colorTextClicked();
  void iconsClicked();
  void typingClicked();
  void okClick();
  void cancelClick();

  AppSettings& settings_;
  const std::vector<std::string> langFolders_;
  bool FillingSetupLists = false;
  bool noneEntry_ = false;  // the list starts with "Select Your Language"
  struct Opening {
    int language = 0, font = -1, size = -1;
    bool tray = false, colored = false, icons = false, typing = false;
  } opening_;
  Opening current() const;
};

}  // namespace mrv
