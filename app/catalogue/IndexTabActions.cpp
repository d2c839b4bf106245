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
#include "catalogue/OfflineMarks.h"
#include "core/Format.h"
#include "core/MountTable.h"
#include "core/RunState.h"
#include "exchange/DatabaseImport.h"
#include "exchange/ExchangeDialogs.h"
#include "exchange/ExportForm.h"
#include "indexing/IndexBuilder.h"
#include "indexing/IndexRun.h"
#include "indexing/StopIndexForm.h"
#include "indexing/VolumeRecord.h"
#include "ui/Dialogs.h"
#include "ui/UiText.h"

namespace mrv {

void IndexTab::buildIndexRun() {
  indexRun_ = new IndexRun(runState_, handOver_, paths_, catalogue_, &chooser_, this);
  connect(indexRun_, &IndexRun::panelShown, this, &IndexTab::showIndexPanel);
  connect(indexRun_, &IndexRun::busyChanged, this, &IndexTab::indexBusyChanged);
  connect(indexRun_, &IndexRun::captionChanged, btnIndex, &QToolButton::setText);
  connect(indexRun_, &IndexRun::failed, this, [this](const QString& message) { Dialogs::showError(window(), message); });
  connect(indexRun_, &IndexRun::databaseIndexed, this, [this](qint64 unreadable) {
    ++runNotes_.indexed;
    runNotes_.unreadableFolders += unreadable;
  });
  connect(indexRun_, &IndexRun::databaseNotIndexed, this, [this](const QString& text, const QString&) {
    runNotes_.notIndexed << text;
    emit infoText(text);
  });
  connect(indexRun_, &IndexRun::warning, this, &IndexTab::infoText);
  connect(indexRun_, &IndexRun::finished, this, &IndexTab::runEnded);
}

void IndexTab::catalogueLoaded() { offlineMarks_->refresh(); }

void IndexTab::indexPlugged(const QStringList& realNames) {
  for (const QString& name : realNames)
    if (!pluggedPending_.contains(name))
      pluggedPending_ << name;
  indexPluggedNow();
}

void IndexTab::indexPluggedNow() {
  // A dialog may be about to change the catalogue; a run or a search is
  // on: the next tick or the run's end tries again.
  if (pluggedPending_.isEmpty() || runState_.SearchRunning || runState_.IndexRunning || catalogueDialogs_ > 0)
    return;
  std::vector<Text> realNames;
  for (const QString& name : pluggedPending_)
    realNames.push_back(fromQs(name));
  const QStringList names = pluggedPending_;
  pluggedPending_.clear();
  indexRun_->updateTexts();
  indexRun_->builder().setForced({});
  runStarting(false);
  if (indexRun_->builder().indexNow(realNames) != IndexBuilder::Click::Started)
    return;
  const MountTable mounts = MountTable::current();
  for (const QString& name : names) {
    const DatabaseEntry* e = catalogue_.entry(fromQs(name));
    if (!e)
      continue;
    const DiskState disk = diskState(paths_, e->RealName, e->Include, mounts);
    const QString text = qText(texts::DiskPluggedIndexing).arg(qs(fromFsName(disk.name)), qs(e->NameDatabase));
    emit infoText(text);
    emit diskNote(text);
  }
}

void IndexTab::runStarting(bool manual) {
  runNotes_ = RunNotes{};
  runNotes_.manual = manual;
}

void IndexTab::runEnded() {
  const RunNotes notes = runNotes_;
  runNotes_ = RunNotes{};
  // A disk may have come or gone, and the run recorded what it walked.
  offlineMarks_->refresh();
  QString summary = qText(texts::IndexRunSummary)
                        .arg(qs(countText(notes.indexed)), qs(countText(static_cast<double>(notes.notIndexed.size()))),
                             qs(countText(static_cast<double>(notes.unreadableFolders))));
  if (!notes.notIndexed.isEmpty())
    summary += u' ' + notes.notIndexed.join(u' ');
  emit infoText(summary);
  QTimer::singleShot(0, this, &IndexTab::indexPluggedNow);
  // A scheduled run that skips a missing disk comes back every 5 seconds:
  // only a run the user started gets a message.
  if (notes.manual && !notes.notIndexed.isEmpty())
    Dialogs::showWarning(window(), notes.notIndexed.join(u'\n'));
}

std::vector<Text> IndexTab::confirmedOfflineDatabases() {
  std::vector<Text> confirmed;
  const MountTable mounts = MountTable::current();
  for (const DatabaseEntry& e : std::vector<DatabaseEntry>(catalogue_.rows())) {
    if (!e.Active)
      continue;
    const Reachability r = checkIncludedFolders(paths_, e.RealName, e.Include, mounts);
    if (r.state != Reachability::Offline)
      continue;
    const QString question = qText(texts::LooksOffline)
                                 .arg(QStringLiteral("\"%1\"").arg(qs(e.NameDatabase)),
                                      unreachableDetail(true, r.folder, r.reason)) +
                             QStringLiteral("\n\n") + qText(texts::IndexAnyway);
    if (Dialogs::ask(window(), question))
      confirmed.push_back(e.RealName);
  }
  return confirmed;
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
  if (Dialogs::exec(NewForm) == QDialog::Accepted)
    offlineMarks_->refresh();
}

void IndexTab::btnEditClick() {
  if (refusedWhileRunning())
    return;
  const Text realName = selectedRealName();
  if (realName.empty())
    return;
  EditForm->load(realName);
  ++catalogueDialogs_;
  const int answer = Dialogs::exec(EditForm);
  --catalogueDialogs_;
  if (answer == QDialog::Accepted)
    offlineMarks_->refresh();
}

void IndexTab::btnDeleteClick() {
  if (refusedWhileRunning())
    return;
  const Text realName = selectedRealName();
  if (realName.empty())
    return;
  DeleteForm->load(realName);
  ++catalogueDialogs_;
  Dialogs::exec(DeleteForm);
  --catalogueDialogs_;
  NextGrid3->viewport()->update();
}

void IndexTab::btnIndexClick() {
  indexRun_->updateTexts();
  const bool starting = !runState_.IndexRunning && !runState_.SearchRunning && !catalogue_.empty();
  if (starting) {
    if (!catalogueReadyForWriting(window(), paths_, catalogue_))
      return;
    indexRun_->builder().setForced(confirmedOfflineDatabases());
    runStarting(true);
  }
  if (indexRun_->builder().btnIndexClick() == IndexBuilder::Click::StopNotice) {
    StopIndexForm->prepare();
    Dialogs::exec(StopIndexForm);
  }
}

void IndexTab::tmrScheduledTimer() {
  // A due run waits for a dialog that may change the catalogue: it could
  // index a database the open Delete dialog is about to remove.
  if (runState_.SearchRunning || runState_.IndexRunning || catalogueDialogs_ > 0)
    return;
  indexPluggedNow();
  if (runState_.IndexRunning)
    return;
  indexRun_->updateTexts();
  // A scheduled run asks nothing: an offline database is passed over.
  indexRun_->builder().setForced({});
  runStarting(false);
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
  ExportForm->load(btnExport->text());
  ++catalogueDialogs_;
  Dialogs::exec(ExportForm);
  --catalogueDialogs_;
}

void IndexTab::btnImportClick() {
  if (refusedWhileRunning())
    return;
  ++catalogueDialogs_;
  importArchive();
  --catalogueDialogs_;
  offlineMarks_->refresh();
}

void IndexTab::importArchive() {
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
