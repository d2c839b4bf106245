// The Index tab's buttons that change the catalogue, and the dialogs they open.
#include <QDialog>
#include <QTableView>
#include <QToolButton>

#include "catalogue/DeleteForm.h"
#include "catalogue/EditForm.h"
#include "catalogue/NewForm.h"
#include "indexing/StopIndexForm.h"
#include "settings/AppSettings.h"
#include "settings/BootForm.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"
#include "ui/UiText.h"

namespace mrv {

// The dialogs are made once and reused on each click.
void TMainForm::buildDialogs() {
  NewForm = new TNewForm(paths, catalogue, chooser, this);
  EditForm = new TEditForm(paths, catalogue, chooser, this);
  DeleteForm = new TDeleteForm(paths, catalogue, chooser, this);
  StopIndexForm = new TStopIndexForm(runState, this);
  BootForm = new TBootForm(
      paths.lang,
      [this](const Text& fileName) {
        // The language is switched before the name is stored, and the name is stored even if that
        // switch cannot find the file.
        ChangeLanguage(fileName);
        // Kept for the settings also when the file has gone since the list was made.
        settings->LanguageFile = fileName;
      },
      this);
  connect(btnAdd, &QToolButton::clicked, this, &TMainForm::btnNewClick);
  connect(btnEdit, &QToolButton::clicked, this, &TMainForm::btnEditClick);
  connect(btnDelete, &QToolButton::clicked, this, &TMainForm::btnDeleteClick);
  connect(btnIndex, &QToolButton::clicked, this, &TMainForm::btnIndexClick);
}

// While a search or an index runs, the stop dialog is shown modally. The answer is whether one
// still runs after it closes, so stopping there lets the click go on.
bool TMainForm::refusedWhileRunning() {
  if (!runState.SearchRunning && !runState.IndexRunning)
    return false;
  StopIndexForm->prepare();
  Dialogs::exec(StopIndexForm);
  return runState.SearchRunning || runState.IndexRunning;
}

// Adding a database is not refused while a run is under way; editing and deleting are.
void TMainForm::btnNewClick() {
  NewForm->reset();
  Dialogs::exec(NewForm);
}

void TMainForm::btnEditClick() {
  if (refusedWhileRunning())
    return;
  const Text realName = selectedRealName();
  // Nothing happens with no selected row.
  if (realName.empty())
    return;
  EditForm->load(realName);
  Dialogs::exec(EditForm);
}

void TMainForm::btnDeleteClick() {
  if (refusedWhileRunning())
    return;
  const Text realName = selectedRealName();
  if (realName.empty())
    return;
  DeleteForm->load(realName);
  Dialogs::exec(DeleteForm);
  // Repaints the grid after the dialog, whatever it did.
  NextGrid3->viewport()->update();
}

}  // namespace mrv
