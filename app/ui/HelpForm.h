#pragma once
// THelpForm: the help window, a two-page cheat sheet of example queries
// (names on "Search Files", content, music and photos on "Search Content")
// with a note on language files under each table. Opened modally from "Help";
// its texts are read from the interface texts each time it is shown, so a
// language change reaches it.
#include <QDialog>

class QLabel;
class QTabWidget;
class QTableWidget;

namespace mrv {

class THelpForm : public QDialog {
  Q_OBJECT
public:
  explicit THelpForm(QWidget* parent = nullptr);
  void retranslate();

  QTabWidget* tntPageControl = nullptr;
  QWidget* tntTab1 = nullptr;
  QWidget* tntTab2 = nullptr;
  QTableWidget* filesTable = nullptr;
  QTableWidget* contentTable = nullptr;

protected:
  void changeEvent(QEvent* event) override;

private:
  void fitTables();
  QWidget* buildPage(QTableWidget*& table, const char* tableName, int rows, bool splitPattern,
                     QLabel*& languageHeading, QLabel*& languageNote);

  QLabel* filesLanguageHeading = nullptr;
  QLabel* filesLanguageNote = nullptr;
  QLabel* contentLanguageHeading = nullptr;
  QLabel* contentLanguageNote = nullptr;
};

}  // namespace mrv
