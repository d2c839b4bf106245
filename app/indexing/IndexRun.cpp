#include "indexing/IndexRun.h"

#include <QLabel>
#include <QToolButton>

#include "indexing/IndexBuilder.h"
#include "indexing/QtMainThread.h"
#include "ui/BusyIndicator.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"
#include "ui/UiText.h"

namespace mrv {

IndexRun::IndexRun(TMainForm& form) : QObject(&form), form_(form), mainThread_(std::make_unique<QtMainThread>()) {
  builder_ = std::make_unique<IndexBuilder>(form.runState, *mainThread_, form.paths, form.catalogue, &form.chooser,
                                            this);
  updateTexts();
}

// The builder goes first: stopping it may still hand steps over.
IndexRun::~IndexRun() { builder_.reset(); }

void IndexRun::updateTexts() {
  IndexTexts t;
  t.indexCaption = uiText(texts::IndexCaption);
  t.stopIndexCaption = uiText(texts::StopIndexCaption);
  t.databaseWord = uiText(texts::IndexDatabaseWord);
  t.foundWord = uiText(texts::IndexFoundWord);
  t.sizeWord = uiText(texts::IndexSizeWord);
  t.timeWord = uiText(texts::IndexTimeWord);
  t.cancelMessage = uiText(texts::IndexCancelMessage);
  t.packingMessage = uiText(texts::IndexPackingMessage);
  builder_->setTexts(std::move(t));
}

void IndexRun::setPanelText(IndexPanel panel, const Text& text) {
  QLabel* label = nullptr;
  switch (panel) {
    case IndexPanel::Database: label = form_.tntpnlDatabaseIndex; break;
    case IndexPanel::Found: label = form_.tntpnlFoundIndex; break;
    case IndexPanel::Size: label = form_.tntpnlSizeIndex; break;
    case IndexPanel::Time: label = form_.tntpnlTimeIndex; break;
  }
  label->setText(qs(text));
  emit panelShown(static_cast<int>(panel), label->text());
}

void IndexRun::setBusy(bool busy) {
  for (BusyIndicator* b : {form_.nxbsyBusyIndex1, form_.nxbsyBusyIndex2})
    busy ? b->start() : b->stop();
}

void IndexRun::setButtonCaption(const Text& caption) { form_.btnIndex->setText(qs(caption)); }

void IndexRun::batchWritten(const IndexBatchInfo& info) { emit batchShown(info.items, info.final); }

void IndexRun::indexFailed(const Status& failure) {
  Dialogs::showError(&form_, QString::fromStdString(failure.message()));
}

void IndexRun::runFinished() {
  setBusy(false);
  emit finished();
}

}  // namespace mrv
