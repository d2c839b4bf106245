#pragma once
// Browsing a catalogue offline: the folder tree of one database, read from
// its index alone, each folder opened when it is first unfolded. Choosing a
// folder asks for its entries in the result grid, also while the disk is
// unplugged.
#include <QDialog>
#include <memory>
#include <vector>

#include "analysis/IndexContents.h"

class QLabel;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace mrv {

class BackgroundWork;
class CatalogueTree;
struct OpenedIndex;
struct AppPaths;

class BrowseForm : public QDialog {
  Q_OBJECT
public:
  BrowseForm(const AppPaths& paths, QWidget* parent = nullptr);
  ~BrowseForm() override;

  // Reads the database's index on a helper thread and shows its tree.
  void browse(std::shared_ptr<OpenedIndex> database);
  bool busy() const;
  const OpenedIndex* database() const { return database_.get(); }
  // The entries of a folder of the tree shown, in list order.
  std::vector<IndexedEntry> entries(const QString& folder) const;
  void retranslate();

signals:
  // A folder was chosen (its path as stored, ending with "/").
  void folderChosen(const QString& folder);
  void readFailed(const QString& text);

private:
  void showTree();
  // The subfolders of a folder's item, put in when it unfolds.
  void fillChildren(QStandardItem* item);
  QStandardItem* folderItem(const QString& label, const Text& path) const;

  const AppPaths& paths_;
  QLabel* browseStatus = nullptr;
  QTreeView* browseTree = nullptr;
  QStandardItemModel* folders_ = nullptr;
  BackgroundWork* work_ = nullptr;
  std::shared_ptr<OpenedIndex> database_;
  std::unique_ptr<CatalogueTree> tree_;
};

}  // namespace mrv
