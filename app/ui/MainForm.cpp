#include "ui/MainForm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <QMenu>
#include <QTimer>

#include "catalogue/IndexTab.h"
#include "catalogue/ProgramLock.h"
#include "indexing/QtMainThread.h"
#include "search/SearchTab.h"
#include "search/TSearchPanel.h"
#include "settings/AppSettings.h"
#include "settings/BootForm.h"
#include "settings/SetupForm.h"
#include "ui/BusyIndicator.h"
#include "ui/CollapsibleSplitter.h"
#include "ui/Dialogs.h"
#include "ui/GridParts.h"
#include "ui/HelpForm.h"
#include "ui/InfoLine.h"
#include "ui/Named.h"
#include "ui/StatusHints.h"
#include "ui/TrayIcon.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
// The design size is also the smallest size at which every panel still fits.
constexpr int kDesignWidth = 734;
constexpr int kDesignHeight = 537;
constexpr int kSearchPanelWidth = 233;
constexpr int kSplitterWidth = 14;
constexpr int kPreviewButton = 250;
// The preview opens to this width the first time its button is used.
constexpr int kPreviewOpenSize = 173;

}  // namespace

TMainForm::TMainForm(AppPaths programPaths, QWidget* parent)
    : QWidget(parent),
      paths(std::move(programPaths)),
      settings(std::make_unique<AppSettings>()),
      handOver(std::make_unique<QtMainThread>()) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral(" Morvane"));
  setMinimumSize(kDesignWidth, kDesignHeight);
  resize(kDesignWidth, kDesignHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 10, 5, 5);
  TntPageControl1 = named(new QTabWidget(this), "TntPageControl1");
  TntPageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: 125px; }"));
  tntTabSearch = named(new QWidget, "tntTabSearch");
  tntTabIndex = named(new QWidget, "tntTabIndex");
  TntPageControl1->addTab(tntTabSearch, QStringLiteral("Search"));
  TntPageControl1->addTab(tntTabIndex, QStringLiteral("Index Menu"));
  layout->addWidget(TntPageControl1);

  // The links stand over the page control, right of the tabs.
  TntPanel3 = named(new QWidget(this), "TntPanel3");
  TntPanel3->resize(295, 21);
  auto* links = new QHBoxLayout(TntPanel3);
  links->setContentsMargins(0, 0, 0, 0);
  const auto link = [this, links](const char* name, const QString& text, QStyle::StandardPixmap icon) {
    auto* b = named(new QToolButton(TntPanel3), name);
    b->setText(text);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    // The about window is not part of this program yet.
    b->setEnabled(false);
    links->addWidget(b);
    return b;
  };
  links->addStretch();
  TntLabel1 = link("TntLabel1", QStringLiteral("Setup"), QStyle::SP_FileDialogDetailedView);
  TntLabel2 = link("TntLabel2", QStringLiteral("Help"), QStyle::SP_DialogHelpButton);
  TntLabel3 = link("TntLabel3", QStringLiteral("About"), QStyle::SP_MessageBoxInformation);
  TntLabel1->setEnabled(true);
  TntLabel2->setEnabled(true);
  connect(TntLabel1, &QToolButton::clicked, this, &TMainForm::SetupClick);
  connect(TntLabel2, &QToolButton::clicked, this, &TMainForm::HelpClick);
  TntPanel3->raise();

  buildSearchTab();
  buildIndexTab();
  buildDialogs();
  FormCreate();
  searchTab = new SearchTab(*this);
  statusHints = new StatusHints(this, tntpnlPanelInfo, tntpnlInfoIndex);
  buildTray();
}

void TMainForm::SetupClick() {
  if (!SetupForm)
    buildSetupForm();
  SetupForm->retranslate();
  SetupForm->prepare(font().family());
  Dialogs::exec(SetupForm);
}

void TMainForm::buildSetupForm() {
  SetupForm = new TSetupForm(*settings, paths.lang, this);
  connect(SetupForm, &TSetupForm::languageChosen, this, [this](const QString& fileName) {
    LanguageChangedInSetup = true;
    if (ChangeLanguage(fromQs(fileName)))
      settings->LanguageFile = fromQs(fileName);
  });
  connect(SetupForm, &TSetupForm::fontChosen, this, &TMainForm::applyFonts);
  connect(SetupForm, &TSetupForm::coloredLinesChosen, this, [this](bool on) { searchTab->setColoredLines(on); });
  connect(SetupForm, &TSetupForm::originalIconsChosen, this, [this](bool on) { searchTab->setOriginalIcons(on); });
  connect(SetupForm, &TSetupForm::searchHistoryCleared, this, [this] { searchTab->panel()->clearSearchHistory(); });
  connect(SetupForm, &TSetupForm::contentHistoryCleared, this, [this] { searchTab->panel()->clearContentHistory(); });
}

void TMainForm::HelpClick() {
  if (!HelpForm)
    HelpForm = new THelpForm(this);
  HelpForm->retranslate();  // the language may have changed since it was last shown
  Dialogs::exec(HelpForm);
}

void TMainForm::buildSearchTab() {
  auto* page = new QVBoxLayout(tntTabSearch);
  page->setContentsMargins(5, 5, 5, 5);
  page->setSpacing(8);

  jvntscpspltrSpliterNextGrid = named(new CollapsibleSplitter(Qt::Horizontal, 0, tntTabSearch),
                                      "jvntscpspltrSpliterNextGrid");
  jvntscpspltrSpliterNextGrid->setDraggable(false);

  // Left: search criteria over the database chooser.
  tntpnlPanelSearch = named(new QWidget, "tntpnlPanelSearch");
  tntpnlPanelSearch->setFixedWidth(kSearchPanelWidth);
  auto* left = new QVBoxLayout(tntpnlPanelSearch);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(10);
  tntpnlSearch = named(new QWidget(tntpnlPanelSearch), "tntpnlSearch");
  tntpnlSearch->setMinimumHeight(230);
  left->addWidget(tntpnlSearch);
  tntpnlSelectDB = named(new QWidget(tntpnlPanelSearch), "tntpnlSelectDB");
  auto* select = new QVBoxLayout(tntpnlSelectDB);
  select->setContentsMargins(0, 0, 0, 0);
  select->setSpacing(0);
  tntpnl24 = statusPanel(tntpnlSelectDB, "tntpnl24");
  tntpnl24->setText(QStringLiteral("Select Database to Search"));
  tntpnl24->setAlignment(Qt::AlignCenter);
  tntpnl24->setFixedHeight(20);
  select->addWidget(tntpnl24);
  nxtgrdSelectDBSearch = gridView(tntpnlSelectDB, "nxtgrdSelectDBSearch");
  nxtgrdSelectDBSearch->setSelectionMode(QAbstractItemView::ExtendedSelection);
  select->addWidget(nxtgrdSelectDBSearch);
  left->addWidget(tntpnlSelectDB, 1);
  jvntscpspltrSpliterNextGrid->addWidget(tntpnlPanelSearch);

  // Right: results with their status line and buttons, and the preview.
  tntpnlPanelRigth = named(new QWidget, "tntpnlPanelRigth");
  auto* right = new QVBoxLayout(tntpnlPanelRigth);
  right->setContentsMargins(0, 0, 0, 0);
  jvntscpspltrSpliterPreview = named(new CollapsibleSplitter(Qt::Horizontal, 1, tntpnlPanelRigth),
                                     "jvntscpspltrSpliterPreview");
  jvntscpspltrSpliterPreview->setButtonLength(kPreviewButton);
  jvntscpspltrSpliterPreview->setRestoreSize(kPreviewOpenSize);
  right->addWidget(jvntscpspltrSpliterPreview);

  tntpnlResults = named(new QWidget, "tntpnlResults");
  auto* results = new QVBoxLayout(tntpnlResults);
  results->setContentsMargins(0, 0, 0, 0);
  results->setSpacing(0);
  tntpnlResultGrid = named(new QWidget(tntpnlResults), "tntpnlResultGrid");
  tntpnlResultGrid->setLayout(new QVBoxLayout);
  tntpnlResultGrid->layout()->setContentsMargins(0, 0, 0, 0);
  results->addWidget(tntpnlResultGrid, 1);

  tntpnlPanelStatus = named(new QWidget(tntpnlResults), "tntpnlPanelStatus");
  tntpnlPanelStatus->setFixedHeight(24);
  tntpnlFoundSearch = statusPanel(tntpnlPanelStatus, "tntpnlFoundSearch");
  tntpnlTimeSearch = statusPanel(tntpnlPanelStatus, "tntpnlTimeSearch");
  tntpnlSizeSearch = statusPanel(tntpnlPanelStatus, "tntpnlSizeSearch");
  tntpnlSelectedSearch = statusPanel(tntpnlPanelStatus, "tntpnlSelectedSearch");
  tntpnlFoundSearch->setText(QStringLiteral("Found:"));
  tntpnlTimeSearch->setText(QStringLiteral("Time:"));
  tntpnlSizeSearch->setText(QStringLiteral("Size:"));
  tntpnlSelectedSearch->setText(QStringLiteral("Selected:"));
  nxprgrsSearch = named(new QProgressBar(tntpnlPanelStatus), "nxprgrsSearch");
  nxprgrsSearch->setTextVisible(false);
  nxprgrsSearch->setValue(0);
  tntpnlPanelStatus->installEventFilter(this);
  results->addWidget(tntpnlPanelStatus);

  tntpnlButtons = named(new QWidget(tntpnlResults), "tntpnlButtons");
  tntpnlButtons->setFixedHeight(30);
  const auto resultButton = [this](const char* name, const char* text) {
    auto* b = named(new QPushButton(QString::fromLatin1(text), tntpnlButtons), name);
    // The result list's operations are not part of this program yet.
    b->setEnabled(false);
    return b;
  };
  btnSelectAll = resultButton("btnSelectAll", "All");
  btnSelectNone = resultButton("btnSelectNone", "None");
  btnOpenFolder = resultButton("btnOpenFolder", "Open");
  btnClipboard = resultButton("btnClipboard", "Clipboard");
  btnCopyFiles = resultButton("btnCopyFiles", "Copy");
  btnMoveFiles = resultButton("btnMoveFiles", "Move");
  btnDeleteFiles = resultButton("btnDeleteFiles", "Delete");
  btnExportFiles = resultButton("btnExportFiles", "Export");
  tntpnlButtons->installEventFilter(this);
  results->addWidget(tntpnlButtons);
  jvntscpspltrSpliterPreview->addWidget(tntpnlResults);

  tntpnlPanelPreview = named(new QWidget, "tntpnlPanelPreview");
  auto* preview = new QVBoxLayout(tntpnlPanelPreview);
  preview->setContentsMargins(2, 0, 0, 0);
  tntpnl3 = statusPanel(tntpnlPanelPreview, "tntpnl3");
  tntpnl3->setText(QStringLiteral("Preview"));
  tntpnl3->setAlignment(Qt::AlignCenter);
  tntpnl3->setFixedHeight(20);
  preview->addWidget(tntpnl3);
  preview->addStretch();
  jvntscpspltrSpliterPreview->addWidget(tntpnlPanelPreview);
  jvntscpspltrSpliterPreview->setStretchFactor(0, 1);
  jvntscpspltrSpliterPreview->setStretchFactor(1, 0);
  // At the very first start the preview is collapsed.
  jvntscpspltrSpliterPreview->setCollapsed(true);
  connect(jvntscpspltrSpliterPreview, &CollapsibleSplitter::aboutToResize, this, &TMainForm::recordPreviewSize);
  connect(jvntscpspltrSpliterPreview, &CollapsibleSplitter::collapsedChanged, this, [this] {
    recordPreviewSize();
    fitPreview();
  });
  connect(jvntscpspltrSpliterPreview, &QSplitter::splitterMoved, this, [this] {
    recordPreviewSize();
    fitPreview();
  });

  jvntscpspltrSpliterNextGrid->addWidget(tntpnlPanelRigth);
  jvntscpspltrSpliterNextGrid->setStretchFactor(0, 0);
  jvntscpspltrSpliterNextGrid->setStretchFactor(1, 1);
  jvntscpspltrSpliterNextGrid->setRestoreSize(kSearchPanelWidth);
  connect(jvntscpspltrSpliterNextGrid, &CollapsibleSplitter::collapsedChanged, this, [this] {
    if (PreviewAtSide)
      fitPreview();
  });
  page->addWidget(jvntscpspltrSpliterNextGrid, 1);

  tntpnlPanelInfoSearch = new InfoLine({.line = "tntpnlPanelInfoSearch",
                                        .text = "tntpnlPanelInfo",
                                        .searchPanel = "tntpnlBusySearch",
                                        .indexPanel = "tntpnlBusyIndex",
                                        .searchBusy = "nxbsyBusySearch1",
                                        .indexBusy = "nxbsyBusyIndex1"},
                                       tntTabSearch);
  tntpnlPanelInfo = tntpnlPanelInfoSearch->text();
  page->addWidget(tntpnlPanelInfoSearch);
  PreviewSize = 1;
}

void TMainForm::buildIndexTab() {
  auto* page = new QVBoxLayout(tntTabIndex);
  page->setContentsMargins(5, 5, 5, 5);
  page->setSpacing(4);
  indexTab = new IndexTab(paths, runState, catalogue, chooser, *handOver, tntTabIndex);
  page->addWidget(indexTab, 1);
  page->addSpacing(4);
  tntpnlPanelInfoIndex = new InfoLine({.line = "tntpnlPanelInfoIndex",
                                       .text = "tntpnlInfoIndex",
                                       .searchPanel = "tntpnlBusySearch2",
                                       .indexPanel = "tntpnlBusyIndex2",
                                       .searchBusy = "nxbsyBusySearch2",
                                       .indexBusy = "nxbsyBusyIndex2"},
                                      tntTabIndex);
  tntpnlInfoIndex = tntpnlPanelInfoIndex->text();
  page->addWidget(tntpnlPanelInfoIndex);
  connect(tntpnlPanelInfoIndex, &InfoLine::doubleClicked, indexTab, &IndexTab::resetCatalogueWidths);
  connect(indexTab, &IndexTab::infoText, tntpnlInfoIndex, &QLabel::setText);
  connect(indexTab, &IndexTab::indexBusyChanged, this, [this](bool busy) {
    tntpnlPanelInfoSearch->setIndexBusy(busy);
    tntpnlPanelInfoIndex->setIndexBusy(busy);
  });
}

void TMainForm::buildDialogs() {
  BootForm = new TBootForm(
      paths.lang,
      [this](const Text& fileName) {
        ChangeLanguage(fileName);
        // Kept for the settings also when the file has gone since the list was made.
        settings->LanguageFile = fileName;
      },
      this);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  TntPanel1Resize();
}

void TMainForm::TntPanel1Resize() {
  fitPreview();
  TntPanel3->move(width() - 305, 8);
}

void TMainForm::recordPreviewSize() {
  if (!jvntscpspltrSpliterPreview->isCollapsed())
    PreviewSize = jvntscpspltrSpliterPreview->collapsingSize();
  else
    PreviewSize = qMax(1, jvntscpspltrSpliterPreview->collapsingSize());
}

void TMainForm::fitPreview() {
  auto* s = jvntscpspltrSpliterPreview;
  const int preview = s->collapsingSize();
  if (PreviewAtSide) {
    const int room = tntpnlPanelRigth->width();
    if (room < preview + 15)
      s->setCollapsingSize(qMax(0, room - 15));
  } else {
    const int room = tntpnlPanelRigth->height();
    if (room < preview + 14)
      s->setCollapsingSize(qMax(0, room - 14));
  }
}

void TMainForm::changeLayout() {
  auto* s = jvntscpspltrSpliterPreview;
  PreviewAtSide = !PreviewAtSide;
  const bool collapsed = s->isCollapsed();
  if (PreviewAtSide) {
    s->setOrientation(Qt::Horizontal);
    tntpnlPanelPreview->layout()->setContentsMargins(2, 0, 0, 0);
  } else {
    s->setOrientation(Qt::Vertical);
    tntpnlPanelPreview->layout()->setContentsMargins(0, 2, 0, 0);
  }
  // The preview keeps its size across the switch where the new direction has
  // room for it; a collapsed preview stays collapsed.
  if (!collapsed)
    s->setCollapsingSize(PreviewSize);
  fitPreview();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == tntpnlPanelStatus)
      layoutStatusLine();
    else if (watched == tntpnlButtons)
      layoutButtonRow();
  }
  return QWidget::eventFilter(watched, event);
}

void TMainForm::layoutStatusLine() {
  const int w = tntpnlPanelStatus->width();
  const int h = tntpnlPanelStatus->height();
  const int fifth = w / 5;
  int x = 0;
  for (QWidget* panel : {static_cast<QWidget*>(tntpnlFoundSearch), static_cast<QWidget*>(tntpnlTimeSearch),
                         static_cast<QWidget*>(tntpnlSizeSearch), static_cast<QWidget*>(tntpnlSelectedSearch)}) {
    panel->setGeometry(x, 0, fifth, h);
    x += fifth;
  }
  nxprgrsSearch->setGeometry(x, 2, w - x, h - 4);
}

void TMainForm::layoutButtonRow() {
  const int w = tntpnlButtons->width();
  const int h = tntpnlButtons->height();
  const int each = w / 8 - 1;
  QPushButton* row[] = {btnSelectAll, btnSelectNone, btnOpenFolder, btnClipboard,
                        btnCopyFiles, btnMoveFiles, btnDeleteFiles, btnExportFiles};
  btnSelectAll->setGeometry(2, 2, each, h - 4);
  int x = 2 + each;
  for (int i = 1; i < 7; ++i) {
    row[i]->setGeometry(x, 2, each, h - 4);
    x += each;
  }
  btnExportFiles->setGeometry(x, 2, qMax(0, w - 3 - x), h - 4);
}

}  // namespace mrv
