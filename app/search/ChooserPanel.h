#pragma once
// The database chooser under the search criteria: the caption "Select
// Database to Search" over the grid nxtgrdSelectDBSearch of the indexed
// databases, whose check boxes choose what a search reads. A double-click
// on a row flips its check; the header's menu popSelectDB shows or hides
// columns.
#include <QWidget>
#include <vector>

class QLabel;
class QMenu;
class QSortFilterProxyModel;
class QTableView;

namespace mrv {

class ChooserTableModel;
class DatabaseChooser;
class OfflineMarks;
struct AppSettings;
struct SearchDatabase;

class ChooserPanel : public QWidget {
  Q_OBJECT
public:
  // The rows are the engine chooser's, which the index runs and the
  // catalogue dialogs change.
  explicit ChooserPanel(DatabaseChooser& chooser, QWidget* parent = nullptr);

  // The checked rows, in the order the grid shows them (the user may have
  // sorted it).
  std::vector<SearchDatabase> checkedDatabases() const;
  void focusGrid();
  void retranslate();
  // The marks of databases that cannot be reached now (not owned).
  void setOfflineMarks(const OfflineMarks* marks);
  // The grid's columns and check marks from the settings, and back.
  void readSettings(const AppSettings& settings);
  void writeSettings(AppSettings& settings) const;

signals:
  // A press in the grid (the tab remembers it as the control used last).
  void gridPressed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildGrid();
  void buildColumnMenu();

  DatabaseChooser& chooser_;
  QLabel* tntpnl24 = nullptr;  // "Select Database to Search"
  QTableView* nxtgrdSelectDBSearch = nullptr;
  QObject* gridViewport_ = nullptr;  // watched, kept for the event filter
  QMenu* popSelectDB = nullptr;
  ChooserTableModel* chooserModel_ = nullptr;
  QSortFilterProxyModel* chooserSorted_ = nullptr;
};

}  // namespace mrv
