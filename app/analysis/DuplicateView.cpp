/*
 * Groups the result grid's rows into duplicates on a BackgroundWork helper and writes the groups
 * back into the model as row notes. start() and startByContent() first have the model add its
 * pending rows, then copy each row's name, size, date and folder flag into a GroupJob. By content,
 * each row's database title and full path also go in, with the RealNames of its databases. run()
 * groups on the helper thread and compares rowsVersion_, which grows with every reset, insertion
 * and removal in the model, before show() applies the result. A changed version with a changed row
 * count drops the result; with the same count the rows are grouped again.
 */
#include "analysis/DuplicateView.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "analysis/BackgroundWork.h"
#include "analysis/Duplicates.h"
#include "analysis/IndexFingerprints.h"
#include "catalogue/Catalogue.h"
#include "core/Format.h"
#include "results/ResultTableModel.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// Neighbouring groups in two tints, so where one ends shows at a glance.
const QColor kGroupTints[] = {QColor(0xE3, 0xEE, 0xFA), QColor(0xFB, 0xF3, 0xDC)};

}  // namespace

// The rows' fields, copied: the grid may change while the helper reads them.
struct GroupJob {
  // All names back to back; nameEnd[i] is where row i's name ends. Names "ab" and "cde" give
  // "abcde" and {2, 5}; the helper slices them into rows[i].name, which therefore points into this
  // job.
  Text names;  // every row's name, one after the other
  std::vector<size_t> nameEnd;
  std::vector<DuplicateRow> rows;
  RowGroups groups;
  // By content: each row's database and full path, and the databases.
  std::vector<Text> rowDatabase, rowPath;
  std::vector<std::pair<Text, Text>> databases;  // title, RealName
  AppPaths paths;
  int64_t withoutFingerprint = 0;
};

DuplicateView::DuplicateView(ResultTableModel& model, QObject* parent)
    : QObject(parent), model_(model), work_(new BackgroundWork(this)) {
  // Only resets, insertions and removals are counted; a run compares the count from its start with
  // the one at its end.
  const auto changed = [this] { ++rowsVersion_; };
  connect(&model_, &QAbstractItemModel::modelReset, this, changed);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, changed);
  connect(&model_, &QAbstractItemModel::rowsRemoved, this, changed);
}

bool DuplicateView::busy() const { return work_->busy(); }

void DuplicateView::collect(GroupJob& job) const {
  const int count = model_.rowCount();
  job.nameEnd.reserve(static_cast<size_t>(count));
  job.rows.resize(static_cast<size_t>(count));
  for (int row = 0; row < count; ++row) {
    job.names += model_.name(row);
    job.nameEnd.push_back(job.names.size());
    DuplicateRow& r = job.rows[static_cast<size_t>(row)];
    r.size = model_.size(row);
    r.date = model_.date(row);
    r.isFolder = model_.isFolder(row);
  }
}

void DuplicateView::start() {
  // The pending rows are added first, so rowCount() covers every row of the search.
  model_.finishPending();
  auto job = std::make_shared<GroupJob>();
  collect(*job);
  run(job, false);
}

void DuplicateView::startByContent(const AppPaths& paths, const Catalogue& catalogue) {
  model_.finishPending();
  auto job = std::make_shared<GroupJob>();
  collect(*job);
  job->paths = paths;
  bool anyPrints = false;
  for (int row = 0; row < model_.rowCount(); ++row) {
    job->rowDatabase.push_back(model_.database(row));
    job->rowPath.push_back(model_.fullPath(row));
    const Text& title = job->rowDatabase.back();
    // Each distinct title is looked up once; later rows of the same database skip the catalogue
    // search.
    if (std::any_of(job->databases.begin(), job->databases.end(), [&](const auto& d) { return d.first == title; }))
      continue;
    for (const DatabaseEntry& e : catalogue.rows()) {
      if (e.NameDatabase != title)
        continue;
      // The first catalogue entry with this title is taken. A title the catalogue lacks gets no
      // entry, so its rows find no fingerprint.
      job->databases.emplace_back(title, e.RealName);
      anyPrints = anyPrints || hasFingerprintFile(paths, e.RealName);
      break;
    }
  }
  // With no fingerprint file among the databases, only a note is given and the model is left as it
  // was.
  if (!anyPrints) {
    emit note(qText("10000060"_text));
    return;
  }
  run(job, true);
}

void DuplicateView::run(std::shared_ptr<GroupJob> job, bool byContent) {
  // Taken on the GUI thread when the run starts, to compare with rowsVersion_ when it ends.
  const quint64 version = rowsVersion_;
  work_->run(
      [job, byContent] {
        size_t start = 0;
        for (size_t i = 0; i < job->rows.size(); ++i) {
          // Views into job->names, valid as long as the job lives, which both lambdas keep alive.
          job->rows[i].name = TextView(job->names).substr(start, job->nameEnd[i] - start);
          start = job->nameEnd[i];
        }
        if (!byContent) {
          // As `mrv dupes` by default: same name and size, empty files left out.
          job->groups = groupDuplicateRows(job->rows, DuplicateKey::NameSize, 1);
          return;
        }
        // Indexed like job->databases; a database whose index does not open keeps an empty map.
        std::vector<std::unordered_map<Text, Fingerprint>> byPath(job->databases.size());
        for (size_t d = 0; d < job->databases.size(); ++d) {
          IndexContents index;
          if (!IndexContents::openCurrent(job->paths, job->databases[d].second, index))
            continue;  // its rows count as without a fingerprint
          byPath[d] = fingerprintsByPath(index, loadIndexFingerprints(job->paths, job->databases[d].second, index));
        }
        std::vector<const Fingerprint*> prints(job->rows.size(), nullptr);
        for (size_t i = 0; i < job->rows.size(); ++i) {
          for (size_t d = 0; d < job->databases.size(); ++d) {
            if (job->databases[d].first != job->rowDatabase[i])
              continue;
            const auto it = byPath[d].find(job->rowPath[i]);
            if (it != byPath[d].end())
              prints[i] = &it->second;
          }
          // Only non-empty files are counted as missing a fingerprint, and the count goes into the
          // note suffix.
          if (!prints[i] && !job->rows[i].isFolder && job->rows[i].size >= 1)
            ++job->withoutFingerprint;
        }
        job->groups = groupContentRows(job->rows, prints, 1);
      },
      [this, job, version, byContent] {
        if (version != rowsVersion_) {
          // The same rows in another order (a sort ended meanwhile) are
          // grouped again; other rows (a new search) are left alone.
          if (job->rows.size() == static_cast<size_t>(model_.rowCount())) {
            if (byContent) {
              // The databases found before are reused, without a new catalogue lookup or
              // fingerprint check; only the rows are read again in their new order.
              auto again = std::make_shared<GroupJob>();
              collect(*again);
              again->paths = job->paths;
              again->databases = job->databases;
              for (int row = 0; row < model_.rowCount(); ++row) {
                again->rowDatabase.push_back(model_.database(row));
                again->rowPath.push_back(model_.fullPath(row));
              }
              run(again, true);
            } else {
              start();
            }
          }
          return;
        }
        show(*job);
      });
}

void DuplicateView::show(const GroupJob& job) {
  // A suffix with its own leading space, added to whichever note ends the run.
  const QString without = job.withoutFingerprint > 0
                              ? QLatin1Char(' ') + qText("10000070"_text).arg(qs(countText(static_cast<double>(job.withoutFingerprint))))
                              : QString();
  const std::vector<int64_t>& wasted = job.groups.wasted;
  // No group at all: only the note, and the model's notes stay as they were.
  if (wasted.empty()) {
    emit note(qText("10000040"_text) + without);
    return;
  }
  std::vector<ResultTableModel::RowNote> notes;
  notes.reserve(wasted.size());
  int64_t total = 0;
  for (size_t g = 0; g < wasted.size(); ++g) {
    total += wasted[g];
    // Groups are numbered from 1, and their tint alternates with the group index, so neighbouring
    // groups differ.
    notes.push_back({qText("10000020"_text).arg(g + 1).arg(qs(sizeText(wasted[g]))), kGroupTints[g % 2]});
  }
  std::vector<int32_t> noteOfRow;
  noteOfRow.reserve(job.groups.groupOf.size());
  for (int64_t g : job.groups.groupOf)
    noteOfRow.push_back(static_cast<int32_t>(g));
  model_.setNotes(qText("10000010"_text), std::move(notes), noteOfRow);
  // The notes must be set before the model groups by them.
  model_.groupByNote();
  emit note(qText("10000030"_text).arg(qs(countText(static_cast<double>(wasted.size()))), qs(sizeText(total))) +
            without);
}

}  // namespace mrv
