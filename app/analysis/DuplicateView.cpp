#include "analysis/DuplicateView.h"

#include <memory>

#include "analysis/BackgroundWork.h"
#include "analysis/Duplicates.h"
#include "core/Format.h"
#include "results/ResultTableModel.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// Neighbouring groups in two tints, so where one ends shows at a glance.
const QColor kGroupTints[] = {QColor(0xE3, 0xEE, 0xFA), QColor(0xFB, 0xF3, 0xDC)};

// The rows' fields, copied: the grid may change while the helper reads them.
struct GroupJob {
  Text names;  // every row's name, one after the other
  std::vector<size_t> nameEnd;
  std::vector<DuplicateRow> rows;
  RowGroups groups;
};

}  // namespace

DuplicateView::DuplicateView(ResultTableModel& model, QObject* parent)
    : QObject(parent), model_(model), work_(new BackgroundWork(this)) {
  const auto changed = [this] { ++rowsVersion_; };
  connect(&model_, &QAbstractItemModel::modelReset, this, changed);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, changed);
  connect(&model_, &QAbstractItemModel::rowsRemoved, this, changed);
}

bool DuplicateView::busy() const { return work_->busy(); }

void DuplicateView::start() {
  model_.finishPending();
  auto job = std::make_shared<GroupJob>();
  const int count = model_.rowCount();
  job->nameEnd.reserve(static_cast<size_t>(count));
  job->rows.resize(static_cast<size_t>(count));
  for (int row = 0; row < count; ++row) {
    job->names += model_.name(row);
    job->nameEnd.push_back(job->names.size());
    DuplicateRow& r = job->rows[static_cast<size_t>(row)];
    r.size = model_.size(row);
    r.date = model_.date(row);
    r.isFolder = model_.isFolder(row);
  }
  const quint64 version = rowsVersion_;
  work_->run(
      [job] {
        size_t start = 0;
        for (size_t i = 0; i < job->rows.size(); ++i) {
          job->rows[i].name = TextView(job->names).substr(start, job->nameEnd[i] - start);
          start = job->nameEnd[i];
        }
        // As `mrv dupes` by default: same name and size, empty files left out.
        job->groups = groupDuplicateRows(job->rows, DuplicateKey::NameSize, 1);
      },
      [this, job, version] {
        if (version != rowsVersion_) {
          // The same rows in another order (a sort ended meanwhile) are
          // grouped again; other rows (a new search) are left alone.
          if (job->rows.size() == static_cast<size_t>(model_.rowCount()))
            start();
          return;
        }
        const std::vector<int64_t>& wasted = job->groups.wasted;
        if (wasted.empty()) {
          emit note(qText("10000040"_text));
          return;
        }
        std::vector<ResultTableModel::RowNote> notes;
        notes.reserve(wasted.size());
        int64_t total = 0;
        for (size_t g = 0; g < wasted.size(); ++g) {
          total += wasted[g];
          notes.push_back({qText("10000020"_text).arg(g + 1).arg(qs(sizeText(wasted[g]))), kGroupTints[g % 2]});
        }
        std::vector<int32_t> noteOfRow;
        noteOfRow.reserve(job->groups.groupOf.size());
        for (int64_t g : job->groups.groupOf)
          noteOfRow.push_back(static_cast<int32_t>(g));
        model_.setNotes(qText("10000010"_text), std::move(notes), noteOfRow);
        model_.groupByNote();
        emit note(qText("10000030"_text)
                      .arg(qs(countText(static_cast<double>(wasted.size()))), qs(sizeText(total))));
      });
}

}  // namespace mrv
