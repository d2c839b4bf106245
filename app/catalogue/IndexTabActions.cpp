// The Index tab's buttons, the index runs and the schedule timer.
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "catalogue/CatalogueCheck.h"
#include "catalogue/DeleteForm.h"
#include "catalogue/EditForm.h"
#include "catalogue/IndexTab.h"
#include "catalogue/NewForm.h"
#include "core/RunState.h"
#include "exchange/DatabaseImport.h"
#include "exchange/ExchangeDialogs.h"
#include "exchange/ExportForm.h"
#include "indexing/IndexBuilder.h"
#include "indexing/IndexRun.h"
#include "indexing/StopIndexForm.h"
#include "ui/Dialogs.h"
#include "ui/UiText.h"

namespace mrv {

void IndexTab::buildIndexRun() {
  indexRun_ = new IndexRun(runState_, handOver_, paths_, catalogue_, &chooser_, this);
  connect(indexRun_, &IndexRun::panelShown, this, &IndexTab::showIndexPanel);
  connect(indexRun_, &IndexRun::busyChanged, this, &IndexTab::indexBusyChanged);
  connect(indexRun_, &IndexRun::captionChanged, btnIndex, &QToolButton::setText);
  connect(indexRun_, &IndexRun::failed, this, [this](const QString& message) { Dialogs::showError(window(), message); });
}

void IndexTab::showIndexPanel(int panel, const QString& text) {
  switch (static_cast<IndexPanel>(panel)) {
    case IndexPanel::Database: tntpnlDatabaseIndex->setText(text); break;
    case IndexPanel::Found: tntpnlFoundIndex->setText(text); break;
    case IndexPanel::Size: tntpnlSizeIndex->setText(text); break;
    case IndexPanel::Time: tntpnlTimeIndex->setText(text); break;
  }
}

bool IndexTab::refusedWhileRunning() {
  if (!runState_.SearchRunning && !runState_.IndexRunning)
    return false;
  StopIndexForm->prepare();
  Dialogs::exec(StopIndexForm);
  return runState_.SearchRunning || runState_.IndexRunning;
}

void IndexTab::btnNewClick() {
  NewForm->reset();
  Dialogs::exec(NewForm);
}

void IndexTab::btnEditClick() {
  if (refusedWhileRunning())
    return;
  const Text realName = selectedRealName();
  if (realName.empty())
    return;
  EditForm->load(realName);
  Dialogs::exec(EditForm);
}

void IndexTab::btnDeleteClick() {
  if (refusedWhileRunning())
    return;
  const Text realName = selectedRealName();
  if (realName.empty())
    return;
  DeleteForm->load(realName);
  Dialogs::exec(DeleteForm);
  NextGrid3->viewport()->update();
}

void IndexTab::btnIndexClick() {
  indexRun_->updateTexts();
  if (indexRun_->builder().btnIndexClick() == IndexBuilder::Click::StopNotice) {
    StopIndexForm->prepare();
    Dialogs::exec(StopIndexForm);
  }
}

void IndexTab::tmrScheduledTimer() {
  if (runState_.SearchRunning || runState_.IndexRunning)
    return;
  indexRun_->updateTexts();
  indexRun_->builder().tmrScheduledTimer();
}

void IndexTab::stopForClose() {
  tmrScheduled->stop();
  if (runState_.IndexRunning) {
    // Stops the run and waits for the builder, serving its hand-overs.
    indexRun_->builder().btnIndexClick();
  }
  indexRun_->builder().waitUntilFinished();
}

void IndexTab::btnExportClick() {
  if (refusedWhileRunning())
    return;
  if (!ExportForm) {
    ExportForm = new TExportForm(paths_, catalogue_, this);
    ExportForm->refusedWhileRunning = [this] { return refusedWhileRunning(); };
  }
  // Made after the settings were applied: it takes the window's font here.
  ExportForm->setFont(font());
  ExportForm->load(btnExport->text());
  Dialogs::exec(ExportForm);
}

void IndexTab::btnImportClick() {
  if (refusedWhileRunning())
    return;
  const QString path = askImportArchive(window(), btnImport->text());
  if (path.isEmpty() || !catalogueReadyForWriting(window(), paths_, catalogue_))
    return;
  // The engine checks the whole archive before it installs anything, and
  // appends to the catalogue and the chooser, whose grids follow them.
  ImportReport report;
  const Status s = importDatabases(paths_, archivePathBytes(path), catalogue_, &chooser_, report);
  if (!s.ok()) {
    Dialogs::showError(window(), importFailureText(path, s, report));
    return;
  }
  // No message on success; a database given a new RealName (its old one was
  // taken here) is told on the information line.
  QString notes;
  for (const std::string& note : report.notes)
    notes += (notes.isEmpty() ? QString() : QStringLiteral("; ")) + QString::fromStdString(note);
  if (!notes.isEmpty())
    emit infoText(notes);
  NextGrid3->viewport()->update();
}

}  // namespace mrv
