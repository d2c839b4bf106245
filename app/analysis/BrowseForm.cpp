#include "analysis/BrowseForm.h"

#include <QFileIconProvider>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "analysis/BackgroundWork.h"
#include "analysis/CatalogueTree.h"
#include "analysis/OpenedIndex.h"
#include "results/FilePaths.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
constexpr int kPathRole = Qt::UserRole + 1;   // the folder's path as stored
constexpr int kFilledRole = Qt::UserRole + 2;  // its subfolders are in
}  // namespace

BrowseForm::BrowseForm(const AppPaths& paths, QWidget* parent)
    : QDialog(parent), paths_(paths), work_(new BackgroundWork(this)) {
  setObjectName(QStringLiteral("BrowseForm"));
  setModal(false);
  resize(360, 460);
  auto* column = new QVBoxLayout(this);
  browseStatus = named(new QLabel(this), "browseStatus");
  browseStatus->setWordWrap(true);
  column->addWidget(browseStatus);
  folders_ = new QStandardItemModel(this);
  browseTree = named(new QTreeView(this), "browseTree");
  browseTree->setModel(folders_);
  browseTree->setHeaderHidden(true);
  browseTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  browseTree->setUniformRowHeights(true);
  column->addWidget(browseTree, 1);
  connect(browseTree, &QTreeView::expanded, this,
          [this](const QModelIndex& index) { fillChildren(folders_->itemFromIndex(index)); });
  connect(browseTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid())
              emit folderChosen(current.data(kPathRole).toString());
          });
}

BrowseForm::~BrowseForm() = default;

bool BrowseForm::busy() const { return work_->busy(); }

void BrowseForm::retranslate() {
  if (database_)
    setWindowTitle(qText("10000210"_text).arg(shownText(database_->title)));
}

void BrowseForm::browse(std::shared_ptr<OpenedIndex> database) {
  // The tree's entries are views into the index it was made of: it goes
  // first.
  tree_.reset();
  folders_->clear();
  database_ = std::move(database);
  retranslate();
  browseStatus->setText(qText("10000220"_text).arg(shownText(database_->title)));
  auto loaded = std::make_shared<std::unique_ptr<CatalogueTree>>();
  std::shared_ptr<OpenedIndex> db = database_;
  work_->run(
      [this, db, loaded] {
        readIndex(paths_, *db);
        showWhereTheDiskIs(paths_, *db);
        if (db->status)
          *loaded = std::make_unique<CatalogueTree>(db->index);
      },
      [this, db, loaded] {
        if (db != database_)
          return;
        if (!db->status) {
          browseStatus->setText(qText("10000160"_text).arg(shownText(db->title), QString::fromStdString(db->status.message())));
          emit readFailed(browseStatus->text());
          return;
        }
        tree_ = std::move(*loaded);
        showTree();
      });
}

QStandardItem* BrowseForm::folderItem(const QString& label, const Text& path) const {
  static const QFileIconProvider icons;
  auto* item = new QStandardItem(icons.icon(QFileIconProvider::Folder), label);
  item->setData(qs(path), kPathRole);
  item->setToolTip(shownText(path));
  // An unfolding arrow only where there is something to unfold.
  if (tree_->hasSubfolders(path))
    item->appendRow(new QStandardItem);
  return item;
}

void BrowseForm::showTree() {
  browseStatus->setText(shownText(database_->title));
  for (const Text& root : tree_->roots())
    folders_->appendRow(folderItem(shownText(root), root));
  if (folders_->rowCount() == 1)
    browseTree->expand(folders_->index(0, 0));
}

void BrowseForm::fillChildren(QStandardItem* item) {
  if (!item || !tree_ || item->data(kFilledRole).toBool())
    return;
  item->setData(true, kFilledRole);
  item->removeRows(0, item->rowCount());
  const Text path = fromQs(item->data(kPathRole).toString());
  for (const Text& sub : tree_->subfolders(path)) {
    const TextView name = TextView(sub).substr(path.size(), sub.size() - path.size() - 1);
    item->appendRow(folderItem(shownText(name), sub));
  }
}

std::vector<IndexedEntry> BrowseForm::entries(const QString& folder) const {
  if (!tree_)
    return {};
  return tree_->entries(fromQs(folder));
}

}  // namespace mrv
