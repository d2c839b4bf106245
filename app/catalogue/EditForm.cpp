/*
 * The Edit dialog for an existing database, built on DatabaseForm. load() fills the shared fields
 * from a RealName's catalogue entry and its options file. commit() writes the fields back through
 * editDatabase, then writes the options. The RealName stored by load is the key for both writes.
 */
#include "catalogue/EditForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/Dialogs.h"
#include "ui/UiText.h"

namespace mrv {

// Example: "a;b;c" gives "a;\nb;\nc". "a;" gives "a;" with no empty line after it, and an empty
// text gives an empty string.
QString excludeLines(const QString& exclude) {
  QStringList lines;
  QString line;
  for (const QChar c : exclude) {
    line += c;
    if (c == QLatin1Char(';')) {
      lines << line;
      line.clear();
    }
  }
  if (!line.isEmpty())
    lines << line;
  return lines.join(QLatin1Char('\n'));
}

TEditForm::TEditForm(const AppPaths& paths, Catalogue& catalogue, DatabaseChooser& chooser, QWidget* parent)
    : DatabaseForm(paths, catalogue, chooser, "EditForm", parent) {
  retranslate();
}

void TEditForm::retranslate() {
  DatabaseForm::retranslate();
  setWindowTitle(qText(texts::EditCaption));
}

void TEditForm::load(TextView realName) {
  realName_ = Text(realName);
  const DatabaseEntry* e = catalogue_.entry(realName);
  // A RealName missing from the catalogue leaves the fields as they were, though realName_ already
  // holds the new name.
  if (!e)
    return;
  TntEdit1->setText(qs(e->NameDatabase));
  TntEdit2->setText(qs(e->Include));
  TntMemo1->setPlainText(excludeLines(qs(e->Exclude)));
  TntCheckBox2->setChecked(e->ScheduledDB);
  setOptions(readDatabaseOptions(paths_, realName));
  TntEdit4->setText(QString::number(e->Every));
  // Clears invalid marks left over from the dialog's last opening.
  clearMarks();
  // TimeEvery is clamped to the combo's four entries: 7 selects 3, and -1 selects 0.
  nxCbbTime->setCurrentIndex(qBound(0, e->TimeEvery, 3));
  setPickers(e->StartDate, e->StartTime);
  TntEdit1->setFocus();
}

bool TEditForm::commit() {
  const Status s = editDatabase(paths_, catalogue_, &chooser_, realName_, settings());
  if (!s.ok()) {
    Dialogs::showError(this, QString::fromStdString(s.message()));
    return false;
  }
  // The options read from disk are the base, so names this version does not know are kept. They
  // are written only after the catalogue change succeeded.
  return writeOptions(realName_, options(readDatabaseOptions(paths_, realName_)));
}

}  // namespace mrv
