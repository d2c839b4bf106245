#pragma once

#include <QDialog>
#include <functional>

#include "catalogue/CatalogueFile.h"
#include "catalogue/DatabaseOptions.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace mrv {

// The fields shared by the create and the edit dialog: title, include and
// exclude folders, the schedule and the two options of the disk.
class DatabaseForm : public QDialog {
  Q_OBJECT
public:
  QLabel* TntLabel1 = nullptr;
  QLineEdit* TntEdit1 = nullptr;  // title
  QLabel* TntLabel2 = nullptr;
  QLineEdit* TntEdit2 = nullptr;  // include
  QToolButton* BitBttnInclude = nullptr;
  QLabel* TntLabel3 = nullptr;
  QPlainTextEdit* TntMemo1 = nullptr;  // exclude lines
  QToolButton* BitBttnExclude = nullptr;
  QCheckBox* TntCheckBox2 = nullptr;  // scheduled
  QLabel* TntLabel4 = nullptr;
  QLineEdit* TntEdit4 = nullptr;  // every
  QComboBox* nxCbbTime = nullptr;
  QLabel* TntLabel5 = nullptr;
  QDateTimeEdit* TntDateTimePicker1 = nullptr;  // start date
  QDateTimeEdit* TntDateTimePicker2 = nullptr;  // start time
  // Options kept beside the index files (DatabaseOptions), not in the
  // catalogue: both off for a new database.
  QCheckBox* chkFingerprints = nullptr;
  QCheckBox* chkIndexWhenPlugged = nullptr;
  QPushButton* TntButton3 = nullptr;            // Ok
  QPushButton* TntButton4 = nullptr;            // Cancel

  void retranslate();
  // The fields as the catalogue writers take them.
  DatabaseSettings settings() const;
  // The check boxes on top of `kept` (which carries the names this version
  // does not know).
  DatabaseOptions options(DatabaseOptions kept = {}) const;
  // A field shown as invalid ("Every" that is no whole number, an empty
  // title or include) until it is edited again.
  static bool markedInvalid(const QLineEdit* field);
  bool everyMarkedInvalid() const;

protected:
  DatabaseForm(const AppPaths& paths, Catalogue& catalogue, DatabaseChooser& chooser, const char* name,
               QWidget* parent);
  // "Ok": guards shared by both dialogs. False when nothing may be written:
  // an empty title or include, or a bad "Every" (each marked as invalid), or
  // a catalogue file that the writers refuse.
  bool checkFields();
  // Writes the change; false when it failed (the error is shown).
  virtual bool commit() = 0;
  virtual void includeChosen(const QString& folder);
  QString chooseFolder();
  void setPickers(DateTime startDate, DateTime startTime);
  static void markInvalid(QLineEdit* field, bool invalid);
  void markEveryInvalid(bool invalid);
  void clearMarks();
  void setOptions(const DatabaseOptions& options);
  // Writes the options of `realName` after its catalogue change; shows the
  // error and returns false when that failed.
  bool writeOptions(TextView realName, const DatabaseOptions& options);

  const AppPaths& paths_;
  Catalogue& catalogue_;
  DatabaseChooser& chooser_;
};

// Dates of the pickers as the system's date-time values, and back.
DateTime dateTimeFromQt(const class QDateTime& value);
QDateTime qtFromDateTime(DateTime value);

}  // namespace mrv
