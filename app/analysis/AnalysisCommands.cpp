/*
 * Turns the Index tab's requests for one catalogued database into views of its index. showChanges
 * reads the newest index and the one before it on a BackgroundWork helper thread, compares them
 * and fills the result grid with one coloured, noted row per change. browse and overview open
 * windows that are made once and then reused; their folderChosen and blockChosen signals come back
 * to showFolder and showBlock, which fill the grid. Every fill goes through showRows, and so
 * through freshResults, which stops a running search and empties the grid first. Progress, counts
 * and failures go out as infoText lines.
 */
#include "analysis/AnalysisCommands.h"

#include <QColor>

#include "analysis/BackgroundWork.h"
#include "analysis/BrowseForm.h"
#include "analysis/DiskStats.h"
#include "analysis/EntryRows.h"
#include "analysis/IndexDiff.h"
#include "analysis/OpenedIndex.h"
#include "analysis/VerifyForm.h"
#include "catalogue/IndexFilePaths.h"
#include "core/Format.h"
#include "core/TextFile.h"
#include "results/FilePaths.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/SearchTab.h"
#include "ui/Dialogs.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// Added, removed, changed: green, red and amber tints, pale enough for
// black text.
const QColor kChangeTints[] = {QColor(0xD8, 0xF0, 0xD0), QColor(0xF6, 0xD4, 0xD4), QColor(0xFA, 0xEB, 0xC8)};

// Shared through a shared_ptr by the two lambdas of one run: the helper thread fills it, and the
// main thread reads it only after that thread has ended. kinds runs parallel to rows, one value
// per change in the diff's order.
struct ChangeRows {
  IndexDiff diff;
  EntryRows rows;
  std::vector<int32_t> kinds;  // per row: EntryChange::Kind
  Status status = Status::success();
};

}  // namespace

// The window is the QObject parent, so this object goes with the window; work_ is a child of this
// object and goes with it.
AnalysisCommands::AnalysisCommands(const AppPaths& paths, const Catalogue& catalogue, SearchTab& searchTab,
                                   QWidget* window)
    : QObject(window), paths_(paths), catalogue_(catalogue), searchTab_(searchTab), window_(window),
      work_(new BackgroundWork(this)) {}

AnalysisCommands::~AnalysisCommands() = default;

bool AnalysisCommands::busy() const { return work_->busy(); }

// An unknown real name does nothing. The form is made and connected only on the first call, so
// later calls reuse the same window and never add a second connection.
void AnalysisCommands::verify(const QString& realName) {
  const DatabaseEntry* entry = catalogue_.entry(fromQs(realName));
  if (!entry)
    return;
  // Its verified text reaches the Search tab through this object's infoText signal.
  if (!verifyForm_) {
    verifyForm_ = new VerifyForm(paths_, window_);
    connect(verifyForm_, &VerifyForm::verified, this, &AnalysisCommands::infoText);
  }
  verifyForm_->verify(*entry);
  verifyForm_->show();
  verifyForm_->raise();
}

void AnalysisCommands::stopVerify() {
  if (verifyForm_)
    verifyForm_->stopAndWait();
}

void AnalysisCommands::retranslate() {
  if (verifyForm_)
    verifyForm_->retranslate();
  if (browseForm_)
    browseForm_->retranslate();
  if (overviewForm_)
    overviewForm_->retranslate();
}

// startOrStop toggles the search, so it is called only while a search is running; called
// otherwise, it would start one.
ResultTableModel& AnalysisCommands::freshResults() {
  if (searchTab_.searchRunning())
    searchTab_.startOrStop();
  searchTab_.results()->clear();
  return *searchTab_.results()->model();
}

void AnalysisCommands::showRows(EntryRows& rows, const Text& title) {
  rows.appendTo(freshResults(), title);
  emit resultsShown();
}

void AnalysisCommands::showChanges(const QString& realName) {
  std::shared_ptr<OpenedIndex> after = describeDatabase(catalogue_, fromQs(realName));
  // After a single index run there is nothing to compare with: said where the
  // user is (the menu is on the Index tab), not only in the Search tab's line.
  if (!fileExists(previousPackedFilePath(paths_, after->realName))) {
    const QString text = qText("10000170"_text).arg(shownText(after->title));
    emit infoText(text);
    Dialogs::showWarning(window_, text);
    return;
  }
  // Only the name and the title are copied; the index and the status come from the read on the
  // helper thread, where the extra true argument is the only difference from the read of `after`.
  auto before = std::make_shared<OpenedIndex>();
  before->realName = after->realName;
  before->title = after->title;
  auto job = std::make_shared<ChangeRows>();
  emit infoText(qText("10000220"_text).arg(shownText(after->title)));
  work_->run(
      [this, before, after, job] {
        // `after` is read only if `before` was read, and a failure of `before` is the one reported
        // when both fail.
        readIndex(paths_, *before, true);
        if (before->status)
          readIndex(paths_, *after);
        job->status = !before->status ? before->status : after->status;
        if (!job->status)
          return;
        // Whole paths: one database against itself.
        job->diff = diffIndexes(before->index, after->index, {}, {});
        // A removed entry shows its old size and date, because it has no new ones. Every other
        // kind shows the new values, and kinds gets one value for each row added.
        for (const EntryChange& c : job->diff.changes) {
          const bool gone = c.kind == EntryChange::Removed;
          job->rows.addPath(c.path, c.isFolder, gone ? c.oldSize : c.newSize, gone ? c.oldDate : c.newDate);
          job->kinds.push_back(c.kind);
        }
      },
      [this, after, job] {
        const QString title = shownText(after->title);
        if (!job->status) {
          const QString text = qText("10000160"_text).arg(title, QString::fromStdString(job->status.message()));
          emit infoText(text);
          Dialogs::showWarning(window_, text);
          return;
        }
        // showRows empties the grid before the rows go in, so the notes are set afterwards, over
        // the new rows.
        showRows(job->rows, after->title);
        std::vector<ResultTableModel::RowNote> notes;
        // The words and kChangeTints are both indexed by the kind's value, so both arrays must
        // stay in the order of the values of Added, Removed and Changed.
        const TextId words[] = {"10000120"_text, "10000130"_text, "10000140"_text};
        for (int kind : {EntryChange::Added, EntryChange::Removed, EntryChange::Changed})
          notes.push_back({qText(words[kind]), kChangeTints[kind]});
        searchTab_.results()->model()->setNotes(qText("10000110"_text), std::move(notes), job->kinds);
        const IndexDiff& d = job->diff;
        emit infoText(qText("10000150"_text)
                          .arg(title, qs(countText(static_cast<double>(d.added))),
                               qs(countText(static_cast<double>(d.removed))), qs(countText(static_cast<double>(d.changed)))));
      });
}

void AnalysisCommands::browse(const QString& realName) {
  if (!browseForm_) {
    browseForm_ = new BrowseForm(paths_, window_);
    connect(browseForm_, &BrowseForm::folderChosen, this, &AnalysisCommands::showFolder);
    connect(browseForm_, &BrowseForm::readFailed, this, &AnalysisCommands::infoText);
    connect(browseForm_, &BrowseForm::note, this, &AnalysisCommands::infoText);
  }
  browseForm_->browse(describeDatabase(catalogue_, fromQs(realName)));
  browseForm_->show();
  browseForm_->raise();
}

// Runs on folderChosen from the browse window. It does nothing until a database has been given to
// that window.
void AnalysisCommands::showFolder(const QString& folder) {
  const OpenedIndex* db = browseForm_->database();
  if (!db)
    return;
  EntryRows rows;
  for (const IndexedEntry& e : browseForm_->entries(folder))
    rows.add(e.folder, e.name, e.isFolder, e.size, e.date);
  const size_t count = rows.size();
  showRows(rows, db->title);
  emit infoText(qText("10000230"_text)
                    .arg(shownText(db->title), qs(countText(static_cast<double>(count))), shownText(fromQs(folder))));
}

void AnalysisCommands::overview(const QString& realName) {
  if (!overviewForm_) {
    overviewForm_ = new DiskOverviewForm(paths_, window_);
    connect(overviewForm_, &DiskOverviewForm::blockChosen, this, &AnalysisCommands::showBlock);
    connect(overviewForm_, &DiskOverviewForm::readFailed, this, &AnalysisCommands::infoText);
  }
  overviewForm_->overview(describeDatabase(catalogue_, fromQs(realName)));
  overviewForm_->show();
  overviewForm_->raise();
}

// A block's files: the same entries its line of the overview counted,
// found in the index already read (a million lines: on the helper thread).
void AnalysisCommands::showBlock(DiskOverviewForm::Part part, const QString& key) {
  // Holding the shared_ptr keeps the index alive while the helper thread walks it, even if the
  // overview window moves on to another database in the meantime.
  std::shared_ptr<const OpenedIndex> db = overviewForm_->database();
  if (!db)
    return;
  auto rows = std::make_shared<EntryRows>();
  auto bytes = std::make_shared<int64_t>(0);
  const Text wanted = fromQs(key);
  work_->run(
      [db, rows, bytes, part, wanted] {
        // Folders are skipped. A file counts when its extension, or its top folder below the
        // database's roots, equals the chosen key; the same test decides which files the
        // overview's line counted.
        db->index.forEach([&](const IndexedEntry& e) {
          if (e.isFolder)
            return;
          const bool counted = part == DiskOverviewForm::ByExtension ? statsExtension(e.name) == wanted
                                                                      : statsTopFolder(e.folder, db->roots) == wanted;
          if (!counted)
            return;
          rows->add(e.folder, e.name, false, e.size, e.date);
          *bytes += e.size;
        });
      },
      [this, db, rows, bytes, part, wanted] {
        const size_t count = rows->size();
        showRows(*rows, db->title);
        // An empty extension key is shown with a fixed text rather than as a blank.
        const QString what = part == DiskOverviewForm::ByExtension && wanted.empty() ? qText("10000340"_text)
                                                                                      : shownText(wanted);
        emit infoText(qText("10000370"_text)
                          .arg(shownText(db->title), qs(countText(static_cast<double>(count))), what,
                               qs(sizeText(*bytes))));
      });
}

}  // namespace mrv
