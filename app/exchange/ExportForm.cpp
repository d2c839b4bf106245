#include "exchange/ExportForm.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "catalogue/CatalogueTableModel.h"
#include "catalogue/GridSortModel.h"
#include "catalogue/RowNumberDelegate.h"
#include "exchange/ExchangeDialogs.h"
#include "exchange/ExportMRV.h"
#include "ui/Dialogs.h"
#include "ui/FixedSize.h"
#include "ui/GridParts.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
// The dialog's fixed size: the four visible columns and a dozen rows.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
}  // namespace

TExportForm::TExportForm(const AppPaths& paths, const Catalogue& catalogue, QWidget* parent)
    : QDialog(parent), paths_(paths), catalogue_(catalogue) {
  setObjectName(QStringLiteral("ExportForm"));
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
  setModal(true);
  setAttribute(Qt::WA_WindowPropagation);
  keepFixedSize(this, {kWidth, kHeight});

  using C = CatalogueTableModel;
  model_ = new CatalogueTableModel(rows_, this);
  // Not sorted: the rows keep catalogue order; the proxy gives the even rows
  // their background, as in the other grids.
  view_ = new GridSortModel(C::SortRole, {}, this);
  view_->setSourceModel(model_);

  auto* layout = new QVBoxLayout(this);
  NextGrid3 = new QTableView(this);
  NextGrid3->setObjectName(QStringLiteral("NextGrid3"));
  NextGrid3->setModel(view_);
  NextGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
  NextGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
  NextGrid3->setShowGrid(false);
  NextGrid3->setItemDelegate(new RowLineDelegate(NextGrid3));
  NextGrid3->setWordWrap(false);
  NextGrid3->verticalHeader()->hide();
  fitRowsToFont(NextGrid3);
  NextGrid3->horizontalHeader()->setHighlightSections(false);
  NextGrid3->horizontalHeader()->setStretchLastSection(true);
  NextGrid3->setItemDelegateForColumn(C::ColNumber, new RowNumberDelegate(NextGrid3));
  for (int c = 0; c < C::ColumnCount; ++c)
    NextGrid3->setColumnHidden(c, c != C::ColNumber && c != C::ColCheck && c != C::ColDatabase && c != C::ColItems);
  NextGrid3->setColumnWidth(C::ColNumber, 30);
  NextGrid3->setColumnWidth(C::ColCheck, 22);
  NextGrid3->setColumnWidth(C::ColDatabase, 200);
  NextGrid3->horizontalHeader()->setSectionResizeMode(C::ColCheck, QHeaderView::Fixed);
  layout->addWidget(NextGrid3, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  TntButton2 = new QPushButton(this);
  TntButton2->setObjectName(QStringLiteral("TntButton2"));
  TntButton1 = new QPushButton(this);
  TntButton1->setObjectName(QStringLiteral("TntButton1"));
  buttons->addWidget(TntButton2);
  buttons->addWidget(TntButton1);
  layout->addLayout(buttons);
  connect(TntButton1, &QPushButton::clicked, this, &QDialog::reject);
  connect(TntButton2, &QPushButton::clicked, this, &TExportForm::okClick);
}

TExportForm::~TExportForm() {
  // The model observes rows_, a member that goes before QWidget deletes
  // its children.
  delete model_;
  model_ = nullptr;
}

void TExportForm::load(const QString& caption) {
  setWindowTitle(caption);
  TntButton2->setText(qText(texts::OkButton));
  TntButton1->setText(qText(texts::CancelButton));
  std::vector<DatabaseEntry> rows = catalogue_.rows();
  for (DatabaseEntry& e : rows) {
    e.Active = false;
    e.CheckDBIndexNow = false;
  }
  rows_.replaceAll(std::move(rows));
  NextGrid3->clearSelection();
  setResult(QDialog::Rejected);
}

std::vector<DatabaseEntry> TExportForm::tickedDatabases() const {
  std::vector<DatabaseEntry> ticked;
  for (const DatabaseEntry& row : rows_.rows()) {
    if (!row.Active)
      continue;
    // The catalogue's entry as it is now: a run may have indexed it since the
    // dialog opened.
    const DatabaseEntry* now = catalogue_.entry(row.RealName);
    ticked.push_back(now ? *now : row);
  }
  return ticked;
}

void TExportForm::okClick() {
  const std::vector<DatabaseEntry> databases = tickedDatabases();
  if (databases.empty())
    return;
  if (refusedWhileRunning && refusedWhileRunning())
    return;
  // A cancelled save dialog keeps the dialog open with its ticks.
  QString path = askExportArchive(this, windowTitle());
  if (path.isEmpty())
    return;
  // The save dialog's default extension, also for a name given otherwise.
  if (QFileInfo(path).suffix().isEmpty())
    path += QStringLiteral(".exp");
  const Status s = exportDatabases(paths_, databases, archivePathBytes(path));
  if (!s.ok()) {
    Dialogs::showError(this, exportFailureText(path, s));
    return;
  }
  accept();
}

}  // namespace mrv
