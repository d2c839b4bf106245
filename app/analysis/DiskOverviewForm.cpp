/*
 * Fills the disk overview dialog: a column of labels above a grid of two DiskChart widgets, where
 * a click on either chart is passed on as blockChosen, tagged with the chart it came from.
 * overview() marks a database as pending, empties both charts and hands BackgroundWork the reading
 * of the index, the moving of its roots, the statistics and the disk spaces. Its finishing step
 * acts only if that database is still the pending one, then reports a failed read or makes the
 * database the shown one and fills the charts. retranslate() rebuilds every text from the pending
 * or shown database and the stored disk spaces, so it runs at construction and after each change
 * of state.
 */
#include "analysis/DiskOverviewForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "analysis/BackgroundWork.h"
#include "analysis/DiskChart.h"
#include "analysis/DiskStats.h"
#include "analysis/OpenedIndex.h"
#include "catalogue/OfflineMarks.h"
#include "core/Format.h"
#include "results/FilePaths.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// Blocks per chart, as `mrv stats` lists by default: more would be slivers.
constexpr size_t kBlocks = 20;

// Folders by their path below the included folder ("Photos/"), which is
// what tells them apart; the included folder itself by its whole path.
QString folderLabel(const Text& path, const std::vector<Text>& roots) {
  // The first root that matches wins: with roots {"/media/a/"}, the path "/media/a/Photos/"
  // becomes "Photos/". A path equal to the root is not longer than it, so it falls through and
  // keeps its whole path.
  for (const Text& root : roots)
    if (path.size() > root.size() && path.starts_with(root))
      return shownText(TextView(path).substr(root.size()));
  return shownText(path);
}

std::vector<DiskChart::Block> extensionBlocks(const std::vector<StatsLine>& lines) {
  std::vector<DiskChart::Block> out;
  for (const StatsLine& l : lines)
    out.push_back({l.key.empty() ? qText("10000340"_text) : shownText(l.key), qs(l.key), l.bytes, l.files});
  return out;
}

std::vector<DiskChart::Block> folderBlocks(const std::vector<StatsLine>& lines, const std::vector<Text>& roots) {
  std::vector<DiskChart::Block> out;
  for (const StatsLine& l : lines)
    out.push_back({folderLabel(l.key, roots), qs(l.key), l.bytes, l.files});
  return out;
}

}  // namespace

DiskOverviewForm::DiskOverviewForm(const AppPaths& paths, QWidget* parent)
    : QDialog(parent), paths_(paths), work_(new BackgroundWork(this)) {
  setObjectName(QStringLiteral("DiskOverviewForm"));
  setModal(false);
  resize(640, 420);
  auto* column = new QVBoxLayout(this);
  overviewTotal = named(new QLabel(this), "overviewTotal");
  column->addWidget(overviewTotal);
  // How big and how full each disk was when the index was made: the charts
  // say what took the space, this line how much there was.
  overviewDisks = named(new QLabel(this), "overviewDisks");
  overviewDisks->setWordWrap(true);
  // Stays hidden until retranslate() finds at least one disk space to list.
  overviewDisks->hide();
  column->addWidget(overviewDisks);
  auto* charts = new QGridLayout;
  extensionsCaption = named(new QLabel(this), "extensionsCaption");
  foldersCaption = named(new QLabel(this), "foldersCaption");
  chartExtensions = named(new DiskChart(this), "chartExtensions");
  chartFolders = named(new DiskChart(this), "chartFolders");
  charts->addWidget(extensionsCaption, 0, 0);
  charts->addWidget(foldersCaption, 0, 1);
  charts->addWidget(chartExtensions, 1, 0);
  charts->addWidget(chartFolders, 1, 1);
  // Only the chart row stretches, so the charts take the extra height and the captions keep their
  // own.
  charts->setRowStretch(1, 1);
  column->addLayout(charts, 1);
  overviewHint = named(new QLabel(this), "overviewHint");
  overviewHint->setWordWrap(true);
  column->addWidget(overviewHint);
  connect(chartExtensions, &DiskChart::blockClicked, this,
          [this](const QString& key) { emit blockChosen(ByExtension, key); });
  connect(chartFolders, &DiskChart::blockClicked, this, [this](const QString& key) { emit blockChosen(ByFolder, key); });
  retranslate();
}

bool DiskOverviewForm::busy() const { return work_->busy(); }

void DiskOverviewForm::retranslate() {
  extensionsCaption->setText(qText("10000320"_text));
  foldersCaption->setText(qText("10000330"_text));
  overviewHint->setText(qText("10000360"_text));
  // While a read runs, the title is already the new database's, not the one still shown.
  const std::shared_ptr<const OpenedIndex> db = pending_ ? pending_ : shown_;
  if (db)
    setWindowTitle(qText("10000310"_text).arg(shownText(db->title)));
  QStringList lines;
  for (const DiskSpace& d : disks_)
    lines << diskSpaceText(d);
  overviewDisks->setText(lines.join(u'\n'));
  overviewDisks->setVisible(!lines.isEmpty());
}

void DiskOverviewForm::overview(std::shared_ptr<OpenedIndex> database) {
  // The database must not be null (its title is read below); replacing pending_ makes the
  // finishing step of any earlier call see another pointer and drop its result.
  pending_ = database;
  disks_.clear();
  retranslate();
  overviewTotal->setText(qText("10000220"_text).arg(shownText(database->title)));
  // Empty block lists, so the previous database's charts do not stay up while the new index is
  // read.
  chartExtensions->setBlocks({});
  chartFolders->setBlocks({});
  // Filled on the helper thread and read in the finishing step; both lambdas hold them, so they
  // live until both have run.
  auto stats = std::make_shared<DiskStats>();
  auto disks = std::make_shared<std::vector<DiskSpace>>();
  work_->run(
      [this, database, stats, disks] {
        readIndex(paths_, *database);
        showWhereTheDiskIs(paths_, *database);
        // Statistics only after a good read; on a failed one stats keeps its default value and is
        // never shown.
        if (database->status)
          *stats = diskStats(database->index, database->roots, kBlocks);
        *disks = diskSpaces(paths_, database->realName);
      },
      [this, database, stats, disks] {
        // Compared by pointer: a later overview() call has replaced pending_, so this result is
        // stale and is dropped.
        if (database != pending_)
          return;
        pending_.reset();
        // The disk spaces are stored before retranslate(), so the disk line shows them whether the
        // read worked or not.
        disks_ = std::move(*disks);
        retranslate();
        if (!database->status) {
          overviewTotal->setText(qText("10000160"_text)
                                     .arg(shownText(database->title), QString::fromStdString(database->status.message())));
          // The signal carries the same text the total line now shows; shown_ keeps its previous
          // database and the charts stay empty.
          emit readFailed(overviewTotal->text());
          return;
        }
        // Set only on a good read, so database() stays null until one succeeds.
        shown_ = database;
        overviewTotal->setText(qText("10000350"_text)
                                   .arg(qs(countText(static_cast<double>(stats->files))),
                                        qs(countText(static_cast<double>(stats->folders))), qs(sizeText(stats->bytes))));
        chartExtensions->setBlocks(extensionBlocks(stats->byExtension));
        chartFolders->setBlocks(folderBlocks(stats->byTopFolder, database->roots));
      });
}

}  // namespace mrv
