/*
 * Turns the index builder's progress reports into Qt signals for the window. The constructor
 * creates the builder, handing it this object as its last argument, and gives it the interface
 * texts at once. Each IndexProgress override converts Text or Status into a QString and emits one
 * or two signals. The window then reacts through its connections and not through calls into the
 * builder.
 */
#include "indexing/IndexRun.h"

#include "catalogue/OfflineMarks.h"
#include "core/Format.h"
#include "indexing/IndexBuilder.h"
#include "indexing/IndexTextsFromInterface.h"
#include "ui/UiText.h"

namespace mrv {

IndexRun::IndexRun(RunState& state, MainThread& mainThread, const AppPaths& paths, Catalogue& catalogue,
                   DatabaseChooser* chooser, QObject* parent)
    : QObject(parent),
      builder_(std::make_unique<IndexBuilder>(state, mainThread, paths, catalogue, chooser, this)) {
  // The builder has its texts before any run can start; a language change later calls updateTexts
  // again.
  updateTexts();
}

// The builder goes first: stopping it may still hand steps over.
IndexRun::~IndexRun() { builder_.reset(); }

void IndexRun::updateTexts() { builder_->setTexts(indexTextsFromInterface()); }

// The panel goes out as a plain int so the signal carries no engine type.
void IndexRun::setPanelText(IndexPanel panel, const Text& text) { emit panelShown(static_cast<int>(panel), qs(text)); }

void IndexRun::setBusy(bool busy) { emit busyChanged(busy); }

void IndexRun::setButtonCaption(const Text& caption) { emit captionChanged(qs(caption)); }

void IndexRun::batchWritten(const IndexBatchInfo& info) {
  emit batchShown(info.items, info.final);
  // Only the last batch of a database also reports it indexed, with the count of folders that
  // could not be listed; earlier batches just update the count.
  if (info.final)
    emit databaseIndexed(info.unreadableFolders);
}

void IndexRun::databaseSkipped(const IndexSkip& skip) {
  // The reason text is built from the offline flag, the folder and the engine's reason, and the
  // title goes into the message in double quotes.
  const QString why = unreachableText(skip.offline, skip.folder, skip.reason);
  emit databaseNotIndexed(qText(texts::NotIndexed).arg(QStringLiteral("\"%1\"").arg(qs(skip.title)), why),
                          QString::fromStdString(skip.reason));
}

void IndexRun::indexFailed(const Status& failure) { emit failed(QString::fromStdString(failure.message())); }

// Between batches (a disk of large files may take minutes for a few
// entries) the size panel follows the reading.
void IndexRun::fingerprintProgress(const Text&, const FingerprintCounts& counts) {
  emit panelShown(static_cast<int>(IndexPanel::Size),
                  qText("10000530"_text).arg(qs(countText(static_cast<double>(counts.files))), qs(sizeText(counts.bytesRead))));
}

void IndexRun::fingerprintWarning(const std::string& message) { emit warning(QString::fromStdString(message)); }

void IndexRun::runFinished() {
  // busyChanged(false) goes out before finished, so a receiver of finished already sees the run as
  // idle.
  setBusy(false);
  emit finished();
}

}  // namespace mrv
