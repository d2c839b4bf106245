#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "core/Text.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace mrv {

// The welcome dialog: shown while there is no database; lets the user pick a
// language and asks whether to index the disks right away.
// Appends one entry per language of the folders (its name, its flag picture
// when there is one), as the welcome and setup dialogs list them.
void addLanguageEntries(QComboBox* list, const std::vector<std::string>& langFolders);

class TBootForm : public QDialog {
  Q_OBJECT
public:
  // changeLanguage applies a language file name (with ".lng") and records it
  // as the settings' language, found or not.
  TBootForm(std::vector<std::string> langFolders, std::function<void(const Text&)> changeLanguage,
            QWidget* parent = nullptr);

  bool WelcomeAccepted = false;

  // Lists the languages after the first entry, each once (each time the
  // dialog opens).
  void fillLanguages();
  void retranslate();

  QLabel* img1 = nullptr;
  QLabel* lbl5 = nullptr;
  QLabel* lbl4 = nullptr;
  QLabel* lbl3 = nullptr;
  QLabel* lbl1 = nullptr;
  QLabel* lbl2 = nullptr;
  QComboBox* CbbLang = nullptr;
  QPushButton* btn1 = nullptr;  // Yes
  QPushButton* btn2 = nullptr;  // No

private:
  std::vector<std::string> langFolders_;
  std::function<void(const Text&)> changeLanguage_;
};

}  // namespace mrv
