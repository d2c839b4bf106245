#pragma once
// Browsing a catalogue offline, as a file manager shows a disk: the folder
// tree of one database (sorted, each folder with the bytes below it) and
// beside it the chosen folder's entries, sortable by name, size, date and
// kind, under a path bar and a line that says whether the disk is there.
// All of it read from the index alone: nothing touches the disk to list.
// Choosing a folder also asks for its entries in the result grid, where the
// preview and the other row actions work.
#include <QDialog>
#include <memory>
#include <vector>

#include "analysis/IndexContents.h"
#include "indexing/VolumeRecord.h"

class QLabel;
class QLineEdit;
class QModelIndex;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;
class QTableView;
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
  // Opens the entry of this row of the list (as it is sorted now): a folder
  // is chosen in the tree, a file opened when its disk is there.
  void openListRow(int row);
  void retranslate();

signals:
  // A folder was chosen (its path as stored, ending with "/").
  void folderChosen(const QString& folder);
  void readFailed(const QString& text);
  // A line for the information panel (which disk to plug in, a file no
  // program opens).
  void note(const QString& text);

private:
  void showTree();
  void showDisk();
  // The subfolders of a folder's item, put in when it unfolds.
  void fillChildren(QStandardItem* item);
  QList<QStandardItem*> folderRow(const QString& label, const Text& path) const;
  void listFolder(const Text& path);
  void chooseFolder(const Text& path);

  const AppPaths& paths_;
  QLabel* browseStatus = nullptr;
  QLabel* browseDisk = nullptr;
  QLineEdit* browsePath = nullptr;
  QTreeView* browseTree = nullptr;
  QTableView* browseList = nullptr;
  QStandardItemModel* folders_ = nullptr;
  QStandardItemModel* listed_ = nullptr;
  QSortFilterProxyModel* listSorted_ = nullptr;
  BackgroundWork* work_ = nullptr;
  std::shared_ptr<OpenedIndex> database_;
  std::unique_ptr<CatalogueTree> tree_;
  DiskState disk_;
  std::vector<DiskSpace> spaces_;
};

}  // namespace mrv
