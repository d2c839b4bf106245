// How soon Browse Offline shows a large catalogue: the time from asking for
// a database's browser until its folder tree is there (the index read, the
// tree and the folder sizes made, the first folder listed beside it), and
// the time to list the folder with the most entries. Offscreen, on the real
// dialog; the target is printed beside each figure (exit 1 when missed).
// Usage: bench_browse HOME [TITLE]  (HOME: a program folder holding the
// indexed database; the first database unless TITLE is given)
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTreeView>
#include <cstdio>

#include "analysis/BrowseForm.h"
#include "analysis/CatalogueTree.h"
#include "analysis/OpenedIndex.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueFile.h"
#include "core/AppPaths.h"
#include "core/MountTable.h"
#include "indexing/VolumeRecord.h"

using namespace mrv;

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_browse HOME [TITLE]\n");
    return 2;
  }
  const AppPaths paths = AppPaths::forFolder(argv[1]);
  Catalogue catalogue;
  CatalogueLoadReport report;
  if (!loadCatalogue(paths, catalogue, report).ok() || catalogue.size() == 0) {
    std::fprintf(stderr, "bench_browse: no database in %s\n", argv[1]);
    return 2;
  }
  Text realName = catalogue.at(0).RealName;
  for (const DatabaseEntry& e : catalogue.rows())
    if (argc > 2 && e.NameDatabase == fromUtf8(argv[2]))
      realName = e.RealName;
  {
    // The parts, for where the time goes: reading the index, making the tree.
    QElapsedTimer part;
    part.start();
    auto db = describeDatabase(catalogue, realName);
    readIndex(paths, *db);
    // Before the tree, as the browser does: a moved disk's folder table is
    // made anew, and the tree keeps views into it.
    showWhereTheDiskIs(paths, *db);
    const double readMs = part.nsecsElapsed() / 1e6;
    part.restart();
    size_t n = 0;
    db->index.forEach([&n](const IndexedEntry&) { ++n; });
    const double walkMs = part.nsecsElapsed() / 1e6;
    part.restart();
    const CatalogueTree tree(db->index);
    const double treeMs = part.nsecsElapsed() / 1e6;
    part.restart();
    const DiskState disk = diskState(paths, db->realName, db->include, MountTable::current());
    const std::vector<DiskSpace> spaces = diskSpaces(paths, db->realName);
    std::printf("parts: walk the %zu lines %.1f ms\n", n, walkMs);
    std::printf("parts: read the index (at the disk's place) %.1f ms, make the tree %.1f ms, the disk's state %.1f ms\n",
                readMs, treeMs, part.nsecsElapsed() / 1e6);
  }
  BrowseForm form(paths);
  form.show();
  auto* tree = form.findChild<QTreeView*>(QStringLiteral("browseTree"));
  auto* list = form.findChild<QTableView*>(QStringLiteral("browseList"));
  QElapsedTimer clock;
  clock.start();
  form.browse(describeDatabase(catalogue, realName));
  while (tree->model()->rowCount() == 0 || form.busy())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  QCoreApplication::processEvents();
  const double openMs = clock.nsecsElapsed() / 1e6;
  const qint64 entries = static_cast<qint64>(catalogue.entry(realName)->TotalItems);
  std::printf("browse open: %.1f ms for %lld entries (target 300 ms) %s\n", openMs,
              static_cast<long long>(entries), openMs <= 300 ? "met" : "MISSED");
  // The biggest folder among the first level's: its listing beside the tree.
  const QModelIndex root = tree->model()->index(0, 0);
  tree->expand(root);
  QCoreApplication::processEvents();
  QModelIndex biggest;
  size_t most = 0;
  for (int r = 0; r < tree->model()->rowCount(root); ++r) {
    const QModelIndex sub = tree->model()->index(r, 0, root);
    const size_t n = form.entries(sub.data(Qt::UserRole + 1).toString()).size();
    if (n > most) {
      most = n;
      biggest = sub;
    }
  }
  if (biggest.isValid()) {
    clock.restart();
    tree->setCurrentIndex(biggest);
    QCoreApplication::processEvents();
    std::printf("list a folder of %zu entries: %.1f ms (%d rows)\n", most, clock.nsecsElapsed() / 1e6,
                list->model()->rowCount());
  }
  return openMs <= 300 ? 0 : 1;
}
