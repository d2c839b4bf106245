#include "catalogue/NewForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/SystemInfo.h"
#include "ui/Dialogs.h"
#include "ui/UiText.h"

namespace mrv {

TNewForm::TNewForm(const AppPaths& paths, Catalogue& catalogue, DatabaseChooser& chooser, QWidget* parent)
    : DatabaseForm(paths, catalogue, chooser, "NewForm", parent) {
  retranslate();
}

void TNewForm::retranslate() {
  DatabaseForm::retranslate();
  // "New" until a language file names the button "Add" and the dialog with it.
  setWindowTitle(qTextOr(texts::AddCaption, QStringLiteral("New")));
}

void TNewForm::reset() {
  TntEdit1->clear();
  TntEdit2->clear();
  TntMemo1->clear();
  TntCheckBox2->setChecked(false);
  setOptions({});
  TntEdit4->setText(QStringLiteral("12"));
  clearMarks();
  nxCbbTime->setCurrentIndex(EveryHour);
  const DateTime now = nowDateTime();
  setPickers(now, now);
  TntEdit1->setFocus();
}

void TNewForm::includeChosen(const QString& folder) {
  DatabaseForm::includeChosen(folder);
  if (!TntEdit1->text().isEmpty() || !QFileInfo(folder).isDir())
    return;
  // The proposed title names the machine and the file system the folder is on.
  Text label = volumeLabel(toFsName(fromQs(folder)));
  if (label.empty())
    label = u"Noname Drive";
  TntEdit1->setText(qs(defaultTitlePrefix() + label));
}

bool TNewForm::commit() {
  Text realName;
  const Status s = createDatabase(paths_, catalogue_, settings(), &realName);
  if (!s.ok()) {
    Dialogs::showError(this, QString::fromStdString(s.message()));
    return false;
  }
  // The database exists now: a failed options write leaves it with both
  // options off, as the error says, and the dialog closes.
  (void)writeOptions(realName, options());
  return true;
}

}  // namespace mrv
