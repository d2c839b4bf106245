/*
 * Shows one database's index offline, as a folder tree beside a sortable list of the chosen
 * folder's entries. browse clears the previous state and reads the index on a BackgroundWork
 * thread, where it also builds a CatalogueTree and looks up the disk's state and space records;
 * the finishing step on the main thread moves these in and shows the root folders. Tree items get
 * their subfolders only when they unfold. Choosing a folder lists it and emits folderChosen.
 * Activating a list row either walks the tree down to that folder or opens the file. Stored paths
 * in kPathRole, with folders ending in "/", link the tree, the list and the signals.
 */
#include "analysis/BrowseForm.h"

#include <QFileIconProvider>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include "analysis/BackgroundWork.h"
#include "analysis/CatalogueTree.h"
#include "analysis/OpenedIndex.h"
#include "catalogue/IndexFilePaths.h"
#include "catalogue/OfflineMarks.h"
#include "core/Format.h"
#include "core/MountTable.h"
#include "results/FilePaths.h"
#include "settings/InterfaceTexts.h"
#include "ui/Dialogs.h"
#include "ui/GridParts.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
// Because folder paths end with "/", a prefix test matches only whole folder names: "/data/" is
// not a prefix of "/database/".
constexpr int kPathRole = Qt::UserRole + 1;    // the entry's path as stored (a folder's ending with "/")
constexpr int kFilledRole = Qt::UserRole + 2;  // a tree item's subfolders are in
constexpr int kSortRole = Qt::UserRole + 3;    // what the list sorts by
constexpr int kFolderRole = Qt::UserRole + 4;  // the list row is a folder

enum ListColumn { ColName, ColSize, ColDate, ColKind, ListColumns };

// The part of a name a file manager calls its type: from the last "." on,
// not for names that only start with one.
Text extensionOf(TextView name) {
  const size_t dot = name.rfind(u'.');
  return dot == TextView::npos || dot == 0 ? Text() : Text(name.substr(dot));
}

// The shown text and the sort key are kept apart, so sizes and dates sort by number and not by
// their formatted text.
QStandardItem* cell(const QString& text, const QVariant& sortKey) {
  auto* item = new QStandardItem(text);
  item->setData(sortKey, kSortRole);
  item->setEditable(false);
  return item;
}

}  // namespace

BrowseForm::BrowseForm(const AppPaths& paths, QWidget* parent)
    : QDialog(parent), paths_(paths), work_(new BackgroundWork(this)) {
  setObjectName(QStringLiteral("BrowseForm"));
  setModal(false);
  resize(760, 480);
  auto* column = new QVBoxLayout(this);
  browseStatus = named(new QLabel(this), "browseStatus");
  browseStatus->setWordWrap(true);
  column->addWidget(browseStatus);
  browseDisk = named(new QLabel(this), "browseDisk");
  browseDisk->setWordWrap(true);
  column->addWidget(browseDisk);
  browsePath = named(new QLineEdit(this), "browsePath");
  browsePath->setReadOnly(true);
  column->addWidget(browsePath);

  auto* split = named(new QSplitter(Qt::Horizontal, this), "browseSplitter");
  // The tree has two columns, the folder and the bytes below it; the list's columns follow
  // ListColumn.
  folders_ = new QStandardItemModel(0, 2, this);
  browseTree = named(new QTreeView(split), "browseTree");
  browseTree->setModel(folders_);
  browseTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  browseTree->setUniformRowHeights(true);
  browseTree->header()->setStretchLastSection(false);
  browseTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  listed_ = new QStandardItemModel(0, ListColumns, this);
  listSorted_ = new QSortFilterProxyModel(this);
  listSorted_->setSourceModel(listed_);
  // The proxy sorts by kSortRole, not by the shown text, with case ignored and in the locale's
  // order.
  listSorted_->setSortRole(kSortRole);
  listSorted_->setSortLocaleAware(true);
  listSorted_->setSortCaseSensitivity(Qt::CaseInsensitive);
  browseList = named(new QTableView(split), "browseList");
  browseList->setModel(listSorted_);
  browseList->setSortingEnabled(true);
  browseList->setSelectionBehavior(QAbstractItemView::SelectRows);
  browseList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  browseList->setWordWrap(false);
  browseList->verticalHeader()->hide();
  fitRowsToFont(browseList);
  browseList->horizontalHeader()->setStretchLastSection(true);
  browseList->sortByColumn(ColName, Qt::AscendingOrder);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  column->addWidget(split, 1);

  // Children hang under column 0's item, so an expansion reported on the size column is moved to
  // column 0 first.
  connect(browseTree, &QTreeView::expanded, this,
          [this](const QModelIndex& index) { fillChildren(folders_->itemFromIndex(index.siblingAtColumn(0))); });
  // The current index may be in the size column; the path is read from column 0 of the same row.
  connect(browseTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (!current.isValid())
              return;
            const QString path = current.siblingAtColumn(0).data(kPathRole).toString();
            listFolder(fromQs(path));
            emit folderChosen(path);
          });
  // Enter and a double click.
  connect(browseList, &QTableView::activated, this, [this](const QModelIndex& index) { openListRow(index.row()); });
  retranslate();
}

BrowseForm::~BrowseForm() = default;

bool BrowseForm::busy() const { return work_->busy(); }

void BrowseForm::retranslate() {
  if (database_)
    setWindowTitle(qText("10000210"_text).arg(shownText(database_->title)));
  folders_->setHorizontalHeaderLabels({qText("01000110"_text), qText("01000140"_text).trimmed()});
  listed_->setHorizontalHeaderLabels({qText("01000110"_text), qText("01000140"_text).trimmed(), qText("01000150"_text),
                                      qText("01000130"_text)});
  showDisk();
}

// The `db` copy captured by both lambdas keeps the index alive on the helper thread. If another
// browse call has replaced database_ by the time the finishing step runs, that result is ignored.
void BrowseForm::browse(std::shared_ptr<OpenedIndex> database) {
  // The tree's entries are views into the index it was made of: it goes
  // first.
  tree_.reset();
  folders_->removeRows(0, folders_->rowCount());
  listed_->removeRows(0, listed_->rowCount());
  browsePath->clear();
  disk_ = {};
  spaces_.clear();
  database_ = std::move(database);
  retranslate();
  browseStatus->setText(qText("10000220"_text).arg(shownText(database_->title)));
  struct Loaded {
    std::unique_ptr<CatalogueTree> tree;
    DiskState disk;
    std::vector<DiskSpace> spaces;
  };
  auto loaded = std::make_shared<Loaded>();
  std::shared_ptr<OpenedIndex> db = database_;
  work_->run(
      [this, db, loaded] {
        readIndex(paths_, *db);
        showWhereTheDiskIs(paths_, *db);
        // The tree is built only from an index that was read; after a failure tree_ stays empty,
        // and entries() and listFolder show nothing.
        if (db->status)
          loaded->tree = std::make_unique<CatalogueTree>(db->index);
        // Whether the disk is there: its record and the mount table, never
        // the disk's own folders beyond the included ones.
        if (isSafeFileStem(db->realName))
          loaded->disk = diskState(paths_, db->realName, db->include, MountTable::current());
        loaded->spaces = diskSpaces(paths_, db->realName);
      },
      [this, db, loaded] {
        if (db != database_)
          return;
        if (!db->status) {
          browseStatus->setText(qText("10000160"_text).arg(shownText(db->title), QString::fromStdString(db->status.message())));
          emit readFailed(browseStatus->text());
          return;
        }
        tree_ = std::move(loaded->tree);
        disk_ = std::move(loaded->disk);
        spaces_ = std::move(loaded->spaces);
        showDisk();
        showTree();
      });
}

void BrowseForm::showDisk() {
  // Unplugged: which disk to plug in; there: how big it was at the index.
  QString text = plugInText(disk_);
  // The label is hidden when there is neither a plug-in text nor a space record.
  if (text.isEmpty()) {
    QStringList lines;
    for (const DiskSpace& d : spaces_)
      lines << diskSpaceText(d);
    text = lines.join(u'\n');
  }
  browseDisk->setText(text);
  browseDisk->setVisible(!text.isEmpty());
}

QList<QStandardItem*> BrowseForm::folderRow(const QString& label, const Text& path) const {
  static const QFileIconProvider icons;
  auto* item = new QStandardItem(icons.icon(QFileIconProvider::Folder), label);
  item->setData(qs(path), kPathRole);
  item->setToolTip(shownText(path));
  // An unfolding arrow only where there is something to unfold.
  if (tree_->hasSubfolders(path))
    item->appendRow(new QStandardItem);
  auto* size = new QStandardItem(qs(sizeText(tree_->totalBytes(path))));
  size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return {item, size};
}

void BrowseForm::showTree() {
  browseStatus->setText(shownText(database_->title));
  for (const Text& root : tree_->roots())
    folders_->appendRow(folderRow(shownText(root), root));
  browseTree->resizeColumnToContents(1);
  // A single root is expanded and made current. That fires currentChanged, which lists the root
  // and emits folderChosen.
  if (folders_->rowCount() == 1) {
    browseTree->expand(folders_->index(0, 0));
    browseTree->setCurrentIndex(folders_->index(0, 0));
  }
}

void BrowseForm::fillChildren(QStandardItem* item) {
  // kFilledRole makes a second expansion a no-op, so subfolders are never added twice.
  if (!item || !tree_ || item->data(kFilledRole).toBool())
    return;
  item->setData(true, kFilledRole);
  item->removeRows(0, item->rowCount());
  const Text path = fromQs(item->data(kPathRole).toString());
  for (const Text& sub : tree_->subfolders(path)) {
    // The label is the subfolder's path without its parent's prefix and without the trailing "/".
    // For example, with path "/data/" (6 characters) and sub "/data/music/" (12 characters),
    // substr(6, 5) gives "music".
    const TextView name = TextView(sub).substr(path.size(), sub.size() - path.size() - 1);
    item->appendRow(folderRow(shownText(name), sub));
  }
}

void BrowseForm::listFolder(const Text& path) {
  browsePath->setText(shownText(path));
  // The list is cleared even without a tree, so a failed read leaves it empty.
  listed_->removeRows(0, listed_->rowCount());
  if (!tree_)
    return;
  static const QFileIconProvider icons;
  const QIcon folderIcon = icons.icon(QFileIconProvider::Folder), fileIcon = icons.icon(QFileIconProvider::File);
  const QString folderKind = qText(texts::FolderLabel);
  const std::vector<IndexedEntry> entries = tree_->entries(path);
  // Unsorted while the rows go in (the proxy would sort each row into place
  // on its own); sorting on again sorts them once, by the header's column.
  browseList->setSortingEnabled(false);
  listSorted_->sort(-1);
  for (const IndexedEntry& e : entries) {
    const Text full = Text(e.folder) + Text(e.name) + (e.isFolder ? u"/" : u"");
    const QString name = shownText(e.name);
    // Folders before files, as a file manager lists them.
    QStandardItem* nameCell = cell(name, (e.isFolder ? QStringLiteral("0") : QStringLiteral("1")) + name);
    nameCell->setIcon(e.isFolder ? folderIcon : fileIcon);
    nameCell->setData(qs(full), kPathRole);
    nameCell->setData(e.isFolder, kFolderRole);
    nameCell->setToolTip(shownText(full));
    // A folder's size is the tree's total below its full path, which ends in "/"; a file's size is
    // its own.
    const int64_t bytes = e.isFolder ? tree_->totalBytes(full) : e.size;
    QStandardItem* size = cell(qs(sizeText(bytes)), static_cast<qlonglong>(bytes));
    size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A date of 0 shows an empty cell but still sorts as 0.
    QStandardItem* date = cell(e.date ? dateTimeDisplay(e.date) : QString(), static_cast<double>(e.date));
    const QString kind = e.isFolder ? folderKind : shownText(extensionOf(e.name));
    listed_->appendRow({nameCell, size, date, cell(kind, kind)});
  }
  browseList->setSortingEnabled(true);
  browseList->resizeColumnsToContents();
}

void BrowseForm::chooseFolder(const Text& path) {
  // Down from the root that holds it, unfolding each folder on the way.
  QStandardItem* parent = folders_->invisibleRootItem();
  for (;;) {
    QStandardItem* next = nullptr;
    // Each level's items are scanned for the one whose path is a prefix of the target. The walk
    // stops quietly if no item at a level matches.
    for (int r = 0; r < parent->rowCount() && !next; ++r) {
      QStandardItem* child = parent->child(r, 0);
      const Text childPath = fromQs(child->data(kPathRole).toString());
      if (path.starts_with(childPath))
        next = child;
    }
    if (!next)
      return;
    if (fromQs(next->data(kPathRole).toString()) == path) {
      browseTree->setCurrentIndex(next->index());
      browseTree->scrollTo(next->index());
      return;
    }
    browseTree->expand(next->index());
    // Unfolding adds the next level's items, so the next pass can find them.
    fillChildren(next);
    parent = next;
  }
}

void BrowseForm::openListRow(int row) {
  const QModelIndex name = listSorted_->index(row, ColName);
  if (!name.isValid())
    return;
  const Text path = fromQs(name.data(kPathRole).toString());
  if (name.data(kFolderRole).toBool()) {
    chooseFolder(path);
    return;
  }
  // An unplugged disk first: another disk mounted at its old place may hold
  // a file of that path, which is not this one.
  if (const QString text = plugInText(disk_); !text.isEmpty()) {
    emit note(text);
    return;
  }
  const FsPath file = fsPath(path);
  Dialogs::openUrl(fileUrl(file), this, [this, file] { emit note(qText(texts::NoProgramOpens).arg(shownPath(file))); });
}

// Returns nothing until a tree has been read, or after a read that failed.
std::vector<IndexedEntry> BrowseForm::entries(const QString& folder) const {
  if (!tree_)
    return {};
  return tree_->entries(fromQs(folder));
}

}  // namespace mrv
