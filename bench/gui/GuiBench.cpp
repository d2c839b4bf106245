// Responsiveness of the Search tab with a large result list, measured
// offscreen on the real window:
//   - a search listing every entry of one database of N entries (default
//     1 000 000): time from the click to the end of the search, and the
//     longest time the event loop went without running (a 5 ms timer ticks
//     throughout, so a gap is a freeze the user would feel);
//   - sorting the full list by each sortable column;
//   - "All" over the full list (the selection counters sum every size).
// Usage: bench_gui [--rows N] [--shot FILE.png] [--size WIDTHxHEIGHT]
// The database is written by the benchmark into a temporary program folder.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <random>

#include "catalogue/IndexFilePaths.h"
#include "core/TextFile.h"
#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/SearchTab.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"

using namespace mrv;

namespace {

const char* const kExtensions[] = {".txt", ".pdf", ".jpg", ".mp3", ".doc", ".zip", ".png", ".cpp", "", ".tar.gz"};

void writeDatabase(const AppPaths& paths, TextView realName, int64_t rows) {
  // Fixed seed: every run measures the same list.
  std::mt19937_64 random(20100422);
  const int64_t folders = rows / 25 + 1;
  Lines table;
  table.reserve(static_cast<size_t>(folders));
  for (int64_t k = 0; k < folders; ++k) {
    Text line;
    appendFolderLine(line, k, u"/data/projects/area" + numberText(k % 97) + u"/folder" + numberText(k) + u"/");
    table.push_back(std::move(line));
  }
  Lines list;
  list.reserve(static_cast<size_t>(rows) + 1);
  list.emplace_back(kEntryListHeader);
  for (int64_t i = 0; i < rows; ++i) {
    const int64_t folder = static_cast<int64_t>(random() % static_cast<uint64_t>(folders));
    const bool isFolder = random() % 20 == 0;
    Text name = u"entry" + numberText(static_cast<int64_t>(random() % 100000000));
    if (!isFolder)
      name += fromUtf8(kExtensions[random() % std::size(kExtensions)]);
    Text line;
    appendIndexLine(line, folderNumberText(folder), name, isFolder, isFolder ? 0 : static_cast<int64_t>(random() % 50000000),
                    1200000000 + static_cast<int64_t>(random() % 500000000));
    list.push_back(std::move(line));
  }
  if (!writeTextLines(folderTablePath(paths, realName), table).ok() ||
      !writeTextLines(entryListPath(paths, realName), list).ok()) {
    std::fprintf(stderr, "bench_gui: cannot write the database in %s\n", paths.databases.c_str());
    std::exit(2);
  }
}

// Measures the longest time between two ticks of a 5 ms timer.
class StallMeter : public QObject {
public:
  StallMeter() {
    clock_.start();
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      const qint64 now = clock_.elapsed();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
  }
  void start() {
    longest_ = 0;
    last_ = clock_.elapsed();
    timer_.start();
  }
  qint64 stop() {
    timer_.stop();
    return std::max(longest_, clock_.elapsed() - last_);
  }

private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

void settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int64_t rows = 1000000;
  QString shot;
  QSize size(1200, 800);
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
      rows = args[++i].toLongLong();
    else if (args[i] == QLatin1String("--shot") && i + 1 < args.size())
      shot = args[++i];
    else if (args[i] == QLatin1String("--size") && i + 1 < args.size())
      size = QSize(args[i + 1].section(u'x', 0, 0).toInt(), args[i + 1].section(u'x', 1, 1).toInt()), ++i;
  }

  QTemporaryDir home;
  const AppPaths paths = AppPaths::forFolder(home.path().toStdString() + "/");
  paths.createFolders();
  QElapsedTimer clock;
  clock.start();
  writeDatabase(paths, u"benchbenchben", rows);
  std::printf("database of %lld entries written in %.2f s\n", static_cast<long long>(rows), clock.elapsed() / 1000.0);

  // The welcome dialog of an empty catalogue is answered "No".
  Dialogs::setStandingAnswer([](QDialog*) { return 0; });
  TMainForm form(paths);
  DatabaseEntry entry;
  entry.NameDatabase = u"Bench";
  entry.RealName = u"benchbenchben";
  entry.TotalItems = static_cast<int32_t>(rows);
  form.catalogue.append(entry);
  ChooserRow chooserRow;
  chooserRow.NameDatabase = entry.NameDatabase;
  chooserRow.RealName = entry.RealName;
  chooserRow.TotalItems = entry.TotalItems;
  form.chooser.append(chooserRow);
  form.resize(size);
  form.show();
  settle(200);

  SearchTab& tab = *form.searchTab;
  ResultList& list = *tab.results();
  const auto label = [&form](const char* name) { return form.findChild<QLabel*>(QLatin1String(name))->text(); };
  StallMeter meter;
  bool finished = false;
  QObject::connect(&tab, &SearchTab::searchFinishedSignal, [&] { finished = true; });
  form.findChild<QComboBox*>(QStringLiteral("nxCbbSearch"))->setEditText(QStringLiteral("*"));
  meter.start();
  clock.restart();
  form.findChild<QPushButton*>(QStringLiteral("BitBttnSearch"))->click();
  while (!finished)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  const qint64 searchMs = clock.elapsed();
  settle(100);  // the first paint of the full grid
  const qint64 stallMs = meter.stop();
  tab.waitForSearch();
  std::printf("search listing every entry: %lld rows in %.2f s; longest event-loop stall %lld ms (%s)\n",
              static_cast<long long>(list.model()->rowCount()), searchMs / 1000.0, static_cast<long long>(stallMs),
              qPrintable(label("tntpnlFoundSearch")));

  struct Column {
    const char* name;
    int column;
  };
  const Column columns[] = {{"Name", ResultTableModel::ColName},     {"Folder", ResultTableModel::ColFolder},
                            {"Extension", ResultTableModel::ColExtension}, {"Size", ResultTableModel::ColSize},
                            {"Date", ResultTableModel::ColDate},     {"Database", ResultTableModel::ColDatabase}};
  for (const Column& c : columns) {
    clock.restart();
    form.findChild<QTableView*>(QStringLiteral("nxtgrdResult"))->sortByColumn(c.column, Qt::AscendingOrder);
    QApplication::processEvents();
    std::printf("sort by %-9s %.2f s\n", c.name, clock.elapsed() / 1000.0);
  }
  clock.restart();
  list.btnSelectAllClick();
  QApplication::processEvents();
  std::printf("select all and count: %.2f s (%s, %s)\n", clock.elapsed() / 1000.0,
              qPrintable(label("tntpnlSelectedSearch")), qPrintable(label("tntpnlSizeSearch")));
  list.btnSelectNoneClick();

  if (!shot.isEmpty()) {
    settle(200);
    form.grab().save(shot);
    std::printf("window saved to %s\n", qPrintable(shot));
  }
  return 0;
}
