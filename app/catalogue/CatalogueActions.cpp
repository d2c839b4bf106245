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
#include "ui/MainForm.h"
#include "ui/UiText.h"

namespace mrv {

void TMainForm::buildDialogs() {
  NewForm = new TNewForm(paths, catalogue, chooser, this);
  EditForm = new TEditForm(paths, catalogue, chooser, this);
  DeleteForm = new TDeleteForm(paths, catalogue, chooser, this);
  StopIndexForm = new TStopIndexForm(runState, this);
  BootForm = new TBootForm(
      paths.lang,
      [this](const Text& fileName) {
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

int TMainForm::runModal(QDialog* dialog) {
  if (modalHook)
    return modalHook(dialog);
  return dialog->exec();
}

bool TMainForm::refusedWhileRunning() {
  if (!runState.SearchRunning && !runState.IndexRunning)
    return false;
  StopIndexForm->prepare();
  runModal(StopIndexForm);
  return runState.SearchRunning || runState.IndexRunning;
}

void TMainForm::btnNewClick() {
  NewForm->reset();
  runModal(NewForm);
}

void TMainForm::btnEditClick() {
  if (refusedWhileRunning())
    return;
  const Text realName = selectedRealName();
  if (realName.empty())
    return;
  EditForm->load(realName);
  runModal(EditForm);
}

void TMainForm::btnDeleteClick() {
  if (refusedWhileRunning())
    return;
  const Text realName = selectedRealName();
  if (realName.empty())
    return;
  DeleteForm->load(realName);
  runModal(DeleteForm);
  NextGrid3->viewport()->update();
}

}  // namespace mrv
