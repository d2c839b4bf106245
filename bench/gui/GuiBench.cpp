// Responsiveness of the window with a large catalogue and result list,
// measured offscreen on the real window, each figure printed beside its
// target (the run exits 1 when one is missed, 2 when it cannot run):
//   - start-up: the time from starting the program until its window is
//     shown, with one database of N entries (default 1 000 000) packed as a
//     real start finds it (measured in a process of its own, five times);
//   - a search listing every entry, and a selective one: the window's time
//     beside `mrv search` of the same query (until the rows are in the grid;
//     the time until the grid has painted them is printed too), and the
//     longest time the event loop went without running while the rows came
//     in (a 5 ms timer ticks throughout, so a gap is a freeze the user would
//     feel);
//   - sorting the full list by each sortable column: the time until the
//     rows show in their order, and the longest stall meanwhile;
//   - the window's own memory beyond the files it maps (RssAnon: the index
//     files' mapping is not in it) while it searches every entry, at its
//     peak and at rest, per row found, and the heap in use at rest (freed
//     heap the allocator keeps and the search reuses hides growth from
//     RssAnon, most at a million rows); the peak while it sorts is
//     printed too;
//   - "All" over the full list (the selection counters sum every size);
//   - search while typing: a selective term typed a key at a time, the
//     time from the end of the typing pause until the grid has painted
//     the rows, and the longest stall while typing.
// Usage: bench_gui [--rows N] [--mrv PATH] [--shot FILE.png] [--size WIDTHxHEIGHT]
// The database is written by the benchmark into a temporary program folder;
// `mrv` is looked for beside the program's build (bin/mrv) unless given.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include <malloc.h>

#include "catalogue/CatalogueFile.h"
#include "catalogue/IndexFilePaths.h"
#include "core/TextFile.h"
#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"
#include "indexing/IndexPacker.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/SearchTab.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"

using namespace mrv;

namespace {

const char* const kExtensions[] = {".txt", ".pdf", ".jpg", ".mp3", ".doc", ".zip", ".png", ".cpp", "", ".tar.gz"};

[[noreturn]] void cannot(const std::string& what) {
  std::fprintf(stderr, "bench_gui: %s\n", what.c_str());
  std::exit(2);
}

std::string readWhole(const std::string& path) {
  std::string bytes;
  if (!readFileBytes(path, bytes).ok())
    cannot("cannot read " + path);
  return bytes;
}

// One database of `rows` entries in the catalogue, its index files packed
// as an index run leaves them, and unpacked beside the pack.
void writeDatabase(const AppPaths& paths, int64_t rows) {
  Catalogue catalogue;
  CatalogueLoadReport report;
  (void)loadCatalogue(paths, catalogue, report);  // a fresh folder: no catalogue yet
  DatabaseSettings settings;
  settings.title = u"Bench";
  settings.include = u"/data/;";
  settings.startDate = settings.startTime = nowDateTime();
  Text realName;
  if (!createDatabase(paths, catalogue, settings, &realName).ok())
    cannot("cannot add the database in " + paths.databases);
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
  // The entries of a folder stand together, folders in the order of their
  // numbers, as an index run writes them.
  std::vector<std::pair<int64_t, Text>> entries;
  entries.reserve(static_cast<size_t>(rows));
  for (int64_t i = 0; i < rows; ++i) {
    const int64_t folder = static_cast<int64_t>(random() % static_cast<uint64_t>(folders));
    const bool isFolder = random() % 20 == 0;
    Text name = u"entry" + numberText(static_cast<int64_t>(random() % 100000000));
    if (!isFolder)
      name += fromUtf8(kExtensions[random() % std::size(kExtensions)]);
    Text line;
    appendIndexLine(line, folderNumberText(folder), name, isFolder, isFolder ? 0 : static_cast<int64_t>(random() % 50000000),
                    1200000000 + static_cast<int64_t>(random() % 500000000));
    entries.emplace_back(folder, std::move(line));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Lines list;
  list.reserve(static_cast<size_t>(rows) + 1);
  list.emplace_back(kEntryListHeader);
  for (auto& e : entries)
    list.push_back(std::move(e.second));
  entries.clear();
  const std::string dbt = entryListPath(paths, realName), prt = folderTablePath(paths, realName);
  if (!writeTextLines(prt, table).ok() || !writeTextLines(dbt, list).ok())
    cannot("cannot write the database in " + paths.databases);
  IndexPacker packer(paths.databases);
  packer.add(IndexPacker::EntryList, readWhole(dbt));
  packer.add(IndexPacker::FolderTable, readWhole(prt));
  const std::string stem = toFsName(realName);
  const time_t now = time(nullptr);
  if (!packer.finish(packedFilePath(paths, realName), {stem + ".dbt", now}, {stem + ".prt", now}).ok())
    cannot("cannot pack the database in " + paths.databases);
  IndexFinish finish;
  finish.totalItems = static_cast<int32_t>(rows);
  finish.lastUpdate = finish.startDate = finish.startTime = nowDateTime();
  if (!finishIndexEntry(paths, catalogue, realName, finish).ok())
    cannot("cannot record the index run in " + paths.databases);
}

// The child of the start-up measure: the program's start as main() does it,
// then one line once the window is on the screen, then the close.
int startUpChild(const std::string& home) {
  Dialogs::setStandingAnswer([](QDialog*) { return 0; });
  TMainForm form(AppPaths::forFolder(home));
  form.startUp();
  form.show();
  QApplication::processEvents();
  std::printf("shown\n");
  std::fflush(stdout);
  return 0;
}

// Seconds from the start of a process until it says its window is shown.
double startUpSeconds(const QString& home) {
  QProcess child;
  QElapsedTimer clock;
  clock.start();
  child.start(QApplication::applicationFilePath(), {QStringLiteral("--start-up-child"), home});
  double seconds = -1;
  QByteArray said;
  while (seconds < 0 && child.waitForReadyRead(20000)) {
    said += child.readAllStandardOutput();
    if (said.contains("shown"))
      seconds = clock.elapsed() / 1000.0;
  }
  child.waitForFinished(60000);
  if (seconds < 0)
    cannot("the start-up child did not show its window: " + child.readAllStandardError().toStdString());
  return seconds;
}

// Best of five runs, or of eleven for a search under a tenth of a second:
// a few milliseconds of noise are a tenth of such a search, and on a
// virtual machine a neighbour's burst can slow two runs in a row. Timed to
// the microsecond: a selective search takes a few milliseconds.
bool anotherRun(int runs, double best) { return runs < 5 || (runs < 11 && best < 0.1); }

// Seconds of `mrv search QUERY` over the program folder, its output dropped.
double mrvSearchSeconds(const QString& mrv, const QString& home, const QString& query) {
  double best = 1e9;
  for (int run = 0; anotherRun(run, best); ++run) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(mrv, {QStringLiteral("--home"), home, QStringLiteral("search"), QStringLiteral("--format"),
                  QStringLiteral("paths"), query});
    // 1: nothing found, as grep says it.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1)
      cannot("mrv search " + query.toStdString() + " failed: " + p.readAllStandardError().toStdString());
    best = std::min(best, clock.nsecsElapsed() / 1e9);
  }
  return best;
}

int missed = 0;
// Prints a figure beside its target and counts a miss.
void check(const char* what, double value, const char* unit, double target) {
  const bool ok = value <= target;
  std::printf("  %-44s %8.3f %-3s target <= %-6g %s\n", what, value, unit, target, ok ? "yes" : "NO");
  if (!ok)
    missed = 1;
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

// The process's anonymous memory (RssAnon: heap and stacks, not the
// mapped index files), in bytes; -1 where /proc does not say.
int64_t anonBytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status)
    return -1;
  char line[256];
  int64_t kb = -1;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "RssAnon: %lld kB", reinterpret_cast<long long*>(&kb)) == 1)
      break;
  std::fclose(status);
  return kb < 0 ? -1 : kb * 1024;
}

// The highest RssAnon seen between start() and peak(), read every 2 ms on
// a thread of its own: a stalled event loop must not hide a peak.
class AnonPeak {
public:
  AnonPeak()
      : thread_([this] {
          while (!quit_) {
            const int64_t now = anonBytes();
            int64_t seen = peak_.load();
            while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}
  ~AnonPeak() {
    quit_ = true;
    thread_.join();
  }
  void start() { peak_ = anonBytes(); }
  int64_t peak() const { return std::max(peak_.load(), anonBytes()); }

private:
  std::atomic<bool> quit_{false};
  std::atomic<int64_t> peak_{0};
  std::thread thread_;
};

// The bytes malloc has handed out and not had back. Beside RssAnon: heap
// that was freed but kept by the allocator (which a search then reuses
// without RssAnon growing) is not in it.
int64_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<int64_t>(m.uordblks + m.hblkhd);
}

// Notes when a widget last finished painting, on the given clock.
class PaintWatch : public QObject {
public:
  PaintWatch(QWidget* widget, const QElapsedTimer& clock) : clock_(clock) { widget->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || inside_)
      return false;
    // The paint is delivered from here, so its end can be timed.
    inside_ = true;
    QCoreApplication::sendEvent(watched, event);
    inside_ = false;
    lastEnd_ = clock_.nsecsElapsed();
    return true;
  }
  qint64 lastEnd() const { return lastEnd_; }
  void forget() { lastEnd_ = -1; }

private:
  const QElapsedTimer& clock_;
  bool inside_ = false;
  qint64 lastEnd_ = -1;
};

// Runs the event loop as the program's own does: asleep until an event
// comes (a loop that polls would take a core from the search it waits for).
void serveEvents() { QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); }

void settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 3 && std::string(argv[1]) == "--start-up-child") {
    QApplication app(argc, argv);
    return startUpChild(argv[2]);
  }
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int64_t rows = 1000000;
  QString shot;
  QString mrv = QApplication::applicationDirPath() + QStringLiteral("/../../bin/mrv");
  QSize size(1200, 800);
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
      rows = args[++i].toLongLong();
    else if (args[i] == QLatin1String("--mrv") && i + 1 < args.size())
      mrv = args[++i];
    else if (args[i] == QLatin1String("--shot") && i + 1 < args.size())
      shot = args[++i];
    else if (args[i] == QLatin1String("--size") && i + 1 < args.size())
      size = QSize(args[i + 1].section(u'x', 0, 0).toInt(), args[i + 1].section(u'x', 1, 1).toInt()), ++i;
  }
  if (!QFileInfo(mrv).isExecutable())
    cannot("no mrv at " + mrv.toStdString() + " (build the mrv target, or give --mrv PATH)");

  QTemporaryDir home;
  const AppPaths paths = AppPaths::forFolder(home.path().toStdString() + "/");
  paths.createFolders();
  QElapsedTimer clock;
  clock.start();
  writeDatabase(paths, rows);
  {
    Catalogue check;
    CatalogueLoadReport report;
    if (!loadCatalogue(paths, check, report).ok() || !report.clean())
      cannot("the catalogue written does not read back: " + report.text());
  }
  std::printf("database of %lld entries written and packed in %.2f s; %d cores, load %s\n",
              static_cast<long long>(rows), clock.elapsed() / 1000.0, QThread::idealThreadCount(),
              readWhole("/proc/loadavg").substr(0, 4).c_str());

  // Start-up: a start finds the packs only (a closing window removes the
  // unpacked files), so every run starts as a real one does.
  std::vector<double> starts;
  for (int run = 0; run < 5; ++run)
    starts.push_back(startUpSeconds(home.path() + u'/'));
  std::sort(starts.begin(), starts.end());
  std::printf("start-up, window shown after (5 starts): median %.3f s, slowest %.3f s\n", starts[2], starts[4]);
  check("start-up: window shown (median of 5)", starts[2], "s", 0.3);

  // The rest runs on this process's window, over unpacked files.
  Catalogue loaded;
  CatalogueLoadReport report;
  if (!readDataBases(paths, loaded, report).ok() || !report.clean())
    cannot("cannot read the catalogue back: " + report.text());
  Dialogs::setStandingAnswer([](QDialog*) { return 0; });
  TMainForm form(paths);
  form.startUp();
  form.resize(size);
  form.show();
  settle(200);

  SearchTab& tab = *form.searchTab;
  ResultList& list = *tab.results();
  ResultTableModel& model = *list.model();
  const auto label = [&form](const char* name) { return form.findChild<QLabel*>(QLatin1String(name))->text(); };
  StallMeter meter;
  bool finished = false;
  QObject::connect(&tab, &SearchTab::searchFinishedSignal, [&] { finished = true; });
  PaintWatch gridPaint(form.findChild<QTableView*>(QStringLiteral("nxtgrdResult"))->viewport(), clock);
  // A search from the click until every row is in the grid; `shown` is
  // until the grid has painted them too.
  const auto search = [&](const QString& query, qint64& stallMs, double& shown) {
    form.findChild<QComboBox*>(QStringLiteral("nxCbbSearch"))->setEditText(query);
    finished = false;
    meter.start();
    gridPaint.forget();
    clock.restart();
    form.findChild<QPushButton*>(QStringLiteral("BitBttnSearch"))->click();
    while (!finished || model.hasPending())
      serveEvents();
    const qint64 rowsIn = clock.nsecsElapsed();
    settle(100);  // the first paint of the full grid
    stallMs = meter.stop();
    shown = gridPaint.lastEnd() > rowsIn ? gridPaint.lastEnd() / 1e9 : 1e9;
    return rowsIn / 1e9;
  };
  // Each search once before measuring (the catalogue's files in the cache),
  // then the best of five (or eleven), as for mrv.
  qint64 stallMs = 0;
  double bestShown = 0;
  const auto bestOf = [&](const QString& query) {
    double shown = 0;
    search(query, stallMs, shown);
    double best = 1e9;
    bestShown = 1e9;
    qint64 worstStall = 0;
    for (int run = 0; anotherRun(run, best); ++run) {
      best = std::min(best, search(query, stallMs, shown));
      bestShown = std::min(bestShown, shown);
      worstStall = std::max(worstStall, stallMs);
    }
    stallMs = worstStall;
    return best;
  };
  const double selectiveWindow = bestOf(QStringLiteral("*1234*"));
  const double selectiveMrv = mrvSearchSeconds(mrv, home.path(), QStringLiteral("*1234*"));
  std::printf("search *1234*: %d rows, window %.4f s (%s; painted after %.4f s), mrv %.4f s\n", model.rowCount(),
              selectiveWindow, qPrintable(label("tntpnlTimeSearch")), bestShown, selectiveMrv);
  check("selective search: window / mrv", selectiveWindow / selectiveMrv, "x", 1.0);

  // Search while typing: "1234" a key every 200 ms, so each pause ends and
  // the next key may come while its search runs (the term is selective
  // from its second key on: a few thousand rows, then a few hundred).
  {
    tab.setSearchWhileTyping(true);
    auto* box = form.findChild<QComboBox*>(QStringLiteral("nxCbbSearch"));
    auto* pause = form.findChild<QTimer*>(QStringLiteral("typingPause"));
    qint64 pauseEnd = 0;
    QObject::connect(pause, &QTimer::timeout, [&] {
      pauseEnd = clock.nsecsElapsed();
      gridPaint.forget();
    });
    std::vector<double> toPaint;
    qint64 worstStall = 0;
    for (int run = 0; run < 7; ++run) {
      box->setEditText(QString());
      box->lineEdit()->setFocus();
      settle(300);
      meter.start();
      clock.restart();
      for (const QChar c : QStringLiteral("1234")) {
        QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, c.unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(box->lineEdit(), &press);
        QApplication::sendEvent(box->lineEdit(), &release);
        settle(200);
      }
      while (tab.searchRunning() || model.hasPending())
        serveEvents();
      settle(100);
      worstStall = std::max(worstStall, meter.stop());
      toPaint.push_back(gridPaint.lastEnd() > pauseEnd ? (gridPaint.lastEnd() - pauseEnd) / 1e6 : 1e9);
    }
    std::sort(toPaint.begin(), toPaint.end());
    std::printf("typing \"1234\": %d rows; pause end to rows painted: median %.1f ms, slowest %.1f ms (7 runs); "
                "longest stall while typing %lld ms\n",
                model.rowCount(), toPaint[3], toPaint[6], static_cast<long long>(worstStall));
    check("typing: pause end to rows painted (median)", toPaint[3], "ms", 50);
    check("typing: longest stall", static_cast<double>(worstStall), "ms", 50);
    tab.setSearchWhileTyping(false);
  }

  // Memory: from the small list the typing left to the peak over the runs
  // of the search of every entry (a search again over a full list
  // included), and to what stays once it rested. The heap is given back
  // first, as the window's trim timer does once searches rest: what the
  // writing of the database left free would otherwise hide the growth.
  AnonPeak anonPeak;
  settle(300);
  malloc_trim(0);
  const int64_t anonBefore = anonBytes();
  const int64_t heapBefore = heapInUse();
  anonPeak.start();
  const double everyWindow = bestOf(QStringLiteral("*"));
  const int64_t anonSearchPeak = anonPeak.peak();
  settle(300);
  malloc_trim(0);
  const int64_t anonAfter = anonBytes();
  const int64_t heapAfter = heapInUse();
  const double everyMrv = mrvSearchSeconds(mrv, home.path(), QStringLiteral("*"));
  std::printf("search listing every entry: %d rows (%s), window %.4f s (%s; painted after %.4f s), mrv %.4f s, "
              "longest stall %lld ms\n",
              model.rowCount(), qPrintable(label("tntpnlFoundSearch")), everyWindow,
              qPrintable(label("tntpnlTimeSearch")), bestShown, everyMrv, static_cast<long long>(stallMs));
  check("every entry: window / mrv", everyWindow / everyMrv, "x", 1.0);
  check("every entry: longest stall", static_cast<double>(stallMs), "ms", 50);
  const double perRow = std::max(1, model.rowCount());
  std::printf("memory beyond the mapping (RssAnon): %.0f MB before, %.0f MB at the searches' peak, %.0f MB after, at rest\n",
              anonBefore / 1e6, anonSearchPeak / 1e6, anonAfter / 1e6);
  check("every entry: memory at peak per row", (anonSearchPeak - anonBefore) / perRow, "B", 100);
  std::printf("  %-44s %8.3f B\n", "every entry: memory after per row", (anonAfter - anonBefore) / perRow);
  std::printf("  %-44s %8.3f B\n", "every entry: heap in use after per row", (heapAfter - heapBefore) / perRow);

  struct Column {
    const char* name;
    int column;
  };
  const Column columns[] = {{"Name", ResultTableModel::ColName},     {"Folder", ResultTableModel::ColFolder},
                            {"Extension", ResultTableModel::ColExtension}, {"Size", ResultTableModel::ColSize},
                            {"Date", ResultTableModel::ColDate},     {"Database", ResultTableModel::ColDatabase}};
  bool reordered = false;
  QObject::connect(&model, &ResultTableModel::rowsReordered, [&] { reordered = true; });
  qint64 longestSortStall = 0;
  anonPeak.start();
  for (const Column& c : columns) {
    reordered = false;
    meter.start();
    clock.restart();
    form.findChild<QTableView*>(QStringLiteral("nxtgrdResult"))->sortByColumn(c.column, Qt::AscendingOrder);
    while (!reordered)
      serveEvents();
    const double seconds = clock.elapsed() / 1000.0;
    settle(50);
    const qint64 stall = meter.stop();
    longestSortStall = std::max(longestSortStall, stall);
    std::printf("sort by %-9s %.2f s, longest stall %lld ms\n", c.name, seconds, static_cast<long long>(stall));
  }
  check("sorts: longest stall", static_cast<double>(longestSortStall), "ms", 100);
  std::printf("  %-44s %8.3f B\n", "sorts: memory at peak per row", (anonPeak.peak() - anonBefore) / perRow);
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
  return missed;
}
