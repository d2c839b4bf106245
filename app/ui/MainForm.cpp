#include "ui/MainForm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/AnalysisCommands.h"
#include "analysis/FolderMounts.h"
#include "catalogue/FixedDrives.h"
#include "catalogue/IndexTab.h"
#include "catalogue/ProgramLock.h"
#include "indexing/QtMainThread.h"
#include "search/SearchTab.h"
#include "settings/AppSettings.h"
#include "settings/BootForm.h"
#include "settings/SetupForm.h"
#include "ui/Dialogs.h"
#include "ui/AboutForm.h"
#include "ui/HelpForm.h"
#include "catalogue/BackgroundUnpack.h"
#include "ui/FontSizedIndicators.h"
#include "ui/InfoLine.h"
#include "ui/TrayIcon.h"
#include "ui/Named.h"
#include "ui/QuietTabLayout.h"
#include "ui/StatusHints.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
// The design size is also the smallest size at which every panel still fits.
constexpr int kDesignWidth = 734;
constexpr int kDesignHeight = 537;
// The links' panel at the design font.
constexpr int kLinksWidth = 295;
constexpr int kLinksHeight = 21;
}  // namespace

TMainForm::TMainForm(AppPaths programPaths, QWidget* parent)
    : QWidget(parent),
      paths(std::move(programPaths)),
      settings(std::make_unique<AppSettings>()),
      handOver(std::make_unique<QtMainThread>()),
      fixedDrives([] { return fixedDriveRoots(); }) {
  setObjectName(QStringLiteral("MainForm"));
  // A widget with a style sheet of its own (the tab bars' widths, a field
  // marked invalid), and what holds it, would otherwise no longer take a
  // font set on its window: a font chosen in the setup stopped there.
  QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
  useFontSizedIndicators();
  setWindowTitle(QStringLiteral(" Morvane"));
  setMinimumSize(kDesignWidth, kDesignHeight);
  resize(kDesignWidth, kDesignHeight);

  // A 10-pixel strip across the top, then the tabs in a 5-pixel frame.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* strip = named(new QWidget(this), "tntpnl21");
  strip->setFixedHeight(10);
  layout->addWidget(strip);
  auto* frame = named(new QWidget(this), "TntPanel1");
  auto* framed = new QVBoxLayout(frame);
  framed->setContentsMargins(5, 0, 5, 5);
  layout->addWidget(frame, 1);
  TntPageControl1 = named(new QTabWidget(frame), "TntPageControl1");
  // Tabs 125 pixels wide, wider when a large font needs it.
  TntPageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 125px; }"));
  tntTabSearch = named(new QWidget, "tntTabSearch");
  tntTabIndex = named(new QWidget, "tntTabIndex");
  TntPageControl1->addTab(tntTabSearch, QStringLiteral("Search"));
  TntPageControl1->addTab(tntTabIndex, QStringLiteral("Index Menu"));
  framed->addWidget(TntPageControl1);
  relayoutTabsOnlyOnChange(TntPageControl1);
  buildLinks();

  buildSearchPage();
  buildIndexPage();
  buildDialogs();
  FormCreate();
  connectTabs();
  statusHints = new StatusHints(this, tntpnlPanelInfo, tntpnlInfoIndex);
  buildTray();
}

void TMainForm::buildLinks() {
  // The links stand over the page control, right of the tabs.
  TntPanel3 = named(new QWidget(this), "TntPanel3");
  auto* links = new QHBoxLayout(TntPanel3);
  links->setContentsMargins(0, 0, 0, 0);
  const auto link = [this, links](const char* name, const QString& text, QStyle::StandardPixmap icon) {
    auto* b = named(new QToolButton(TntPanel3), name);
    b->setText(text);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    links->addWidget(b);
    return b;
  };
  links->addStretch();
  TntLabel1 = link("TntLabel1", QStringLiteral("Setup"), QStyle::SP_FileDialogDetailedView);
  TntLabel2 = link("TntLabel2", QStringLiteral("Help"), QStyle::SP_DialogHelpButton);
  TntLabel3 = link("TntLabel3", QStringLiteral("About"), QStyle::SP_MessageBoxInformation);
  connect(TntLabel1, &QToolButton::clicked, this, &TMainForm::SetupClick);
  connect(TntLabel2, &QToolButton::clicked, this, &TMainForm::HelpClick);
  connect(TntLabel3, &QToolButton::clicked, this, &TMainForm::AboutClick);
  TntPanel3->raise();
}

// A tab's page: its margin panel holds the tab, an 8-pixel gap panel and the
// information line; the two panels empty the line when the mouse is on them.
QVBoxLayout* TMainForm::pageLayout(QWidget* tab, const char* margins, QWidget*& inside) {
  auto* outer = new QVBoxLayout(tab);
  outer->setContentsMargins(0, 0, 0, 0);
  inside = named(new QWidget(tab), margins);
  outer->addWidget(inside);
  auto* page = new QVBoxLayout(inside);
  page->setContentsMargins(5, 5, 5, 5);
  page->setSpacing(0);
  return page;
}

void TMainForm::buildSearchPage() {
  QWidget* margins = nullptr;
  QVBoxLayout* page = pageLayout(tntTabSearch, "tntpnlPanelXtra", margins);
  searchTab = new SearchTab(paths, runState, catalogue, chooser, *handOver, margins);
  page->addWidget(searchTab, 1);
  auto* gap = named(new QWidget(margins), "tntpnlxtra2");
  gap->setFixedHeight(8);
  page->addWidget(gap);
  tntpnlPanelInfoSearch = new InfoLine({.line = "tntpnlPanelInfoSearch",
                                        .text = "tntpnlPanelInfo",
                                        .searchPanel = "tntpnlBusySearch",
                                        .indexPanel = "tntpnlBusyIndex",
                                        .searchBusy = "nxbsyBusySearch1",
                                        .indexBusy = "nxbsyBusyIndex1"},
                                       margins);
  tntpnlPanelInfo = tntpnlPanelInfoSearch->text();
  page->addWidget(tntpnlPanelInfoSearch);
}

void TMainForm::buildIndexPage() {
  QWidget* margins = nullptr;
  QVBoxLayout* page = pageLayout(tntTabIndex, "tntpnlXtra", margins);
  indexTab = new IndexTab(paths, runState, catalogue, chooser, *handOver, margins);
  page->addWidget(indexTab, 1);
  auto* gap = named(new QWidget(margins), "tntpnlXtra1");
  gap->setFixedHeight(8);
  page->addWidget(gap);
  tntpnlPanelInfoIndex = new InfoLine({.line = "tntpnlPanelInfoIndex",
                                       .text = "tntpnlInfoIndex",
                                       .searchPanel = "tntpnlBusySearch2",
                                       .indexPanel = "tntpnlBusyIndex2",
                                       .searchBusy = "nxbsyBusySearch2",
                                       .indexBusy = "nxbsyBusyIndex2"},
                                      margins);
  tntpnlInfoIndex = tntpnlPanelInfoIndex->text();
  page->addWidget(tntpnlPanelInfoIndex);
}

void TMainForm::buildDialogs() {
  BootForm = new TBootForm(
      languageFolders(),
      [this](const Text& fileName) {
        ChangeLanguage(fileName);
        // Kept for the settings also when the file has gone since the list was made.
        settings->LanguageFile = fileName;
      },
      this);
}

void TMainForm::connectTabs() {
  searchTab->setOfflineMarks(indexTab->offlineMarks());
  // Both lines show both runs, whichever tab is in front.
  connect(searchTab, &SearchTab::searchBusyChanged, this, [this](bool busy) {
    tntpnlPanelInfoSearch->setSearchBusy(busy);
    tntpnlPanelInfoIndex->setSearchBusy(busy);
    // The heap is given back once searches (typing starts one at each
    // pause) have rested for the whole interval: a trim takes the heap's
    // lock for some 15 ms, a stall at a keystroke.
    tmrTrim->start();
  });
  connect(indexTab, &IndexTab::indexBusyChanged, this, [this](bool busy) {
    tntpnlPanelInfoSearch->setIndexBusy(busy);
    tntpnlPanelInfoIndex->setIndexBusy(busy);
  });
  connect(searchTab, &SearchTab::infoText, tntpnlPanelInfo, &QLabel::setText);
  connect(indexTab, &IndexTab::infoText, tntpnlInfoIndex, &QLabel::setText);
  connect(indexTab, &IndexTab::diskNote, this, [this](const QString& text) { tray->notify(text); });
  // A double-click on a line gives its tab's grid readable column widths.
  connect(tntpnlPanelInfoSearch, &InfoLine::doubleClicked, searchTab, &SearchTab::resetResultColumnWidths);
  connect(tntpnlPanelInfoIndex, &InfoLine::doubleClicked, indexTab, &IndexTab::resetCatalogueWidths);
  // The catalogue grid counts as the control used last, so coming back to
  // the Search tab focuses none of its controls.
  connect(indexTab, &IndexTab::catalogueGridPressed, searchTab, [this] { searchTab->recordFocus(FocusCode::Catalogue); });
  connect(TntPageControl1, &QTabWidget::currentChanged, this, [this] {
    if (TntPageControl1->currentWidget() == tntTabSearch)
      searchTab->focusLastControl();
  });
  // The views of a catalogue row's index show in the result grid.
  analysis = new AnalysisCommands(paths, catalogue, *searchTab, this);
  connect(indexTab, &IndexTab::changesRequested, analysis, &AnalysisCommands::showChanges);
  connect(indexTab, &IndexTab::browseRequested, analysis, &AnalysisCommands::browse);
  connect(indexTab, &IndexTab::overviewRequested, analysis, &AnalysisCommands::overview);
  connect(indexTab, &IndexTab::verifyRequested, analysis, &AnalysisCommands::verify);
  folderMounts = new FolderMounts(paths, catalogue, this);
  connect(indexTab, &IndexTab::folderRequested, folderMounts, &FolderMounts::open);
  connect(analysis, &AnalysisCommands::infoText, tntpnlPanelInfo, &QLabel::setText);
  connect(analysis, &AnalysisCommands::resultsShown, this,
          [this] { TntPageControl1->setCurrentWidget(tntTabSearch); });
}

void TMainForm::SetupClick() {
  if (!SetupForm)
    buildSetupForm();
  SetupForm->retranslate();
  SetupForm->prepare(fontFamilyInUse());
  Dialogs::exec(SetupForm);
}

void TMainForm::buildSetupForm() {
  SetupForm = new TSetupForm(*settings, languageFolders(), this);
  connect(SetupForm, &TSetupForm::languageChosen, this, [this](const QString& fileName) {
    LanguageChangedInSetup = true;
    if (ChangeLanguage(fromQs(fileName)))
      settings->LanguageFile = fromQs(fileName);
  });
  connect(SetupForm, &TSetupForm::fontChosen, this, &TMainForm::applyFonts);
  connect(SetupForm, &TSetupForm::coloredLinesChosen, searchTab, &SearchTab::setColoredLines);
  connect(SetupForm, &TSetupForm::searchWhileTypingChosen, searchTab, &SearchTab::setSearchWhileTyping);
  connect(SetupForm, &TSetupForm::originalIconsChosen, searchTab, &SearchTab::setOriginalIcons);
  connect(SetupForm, &TSetupForm::searchHistoryCleared, searchTab, &SearchTab::clearSearchHistory);
  connect(SetupForm, &TSetupForm::contentHistoryCleared, searchTab, &SearchTab::clearContentHistory);
}

void TMainForm::HelpClick() {
  if (!HelpForm)
    HelpForm = new THelpForm(this);
  HelpForm->retranslate();  // the language may have changed since it was last shown
  Dialogs::exec(HelpForm);
}

void TMainForm::AboutClick() {
  if (!AboutForm) {
    AboutForm = new TAboutForm(this);
    AboutForm->setShowHelp([this] { HelpClick(); });
  }
  AboutForm->retranslate();
  Dialogs::exec(AboutForm);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  TntPanel1Resize();
}

void TMainForm::TntPanel1Resize() {
  searchTab->fitPreview();
  // 295 by 21 pixels, or what the captions need; its right edge 10 pixels
  // from the window's.
  const QSize links = QSize(kLinksWidth, kLinksHeight).expandedTo(TntPanel3->sizeHint());
  TntPanel3->setGeometry(width() - 10 - links.width(), 8, links.width(), links.height());
}

void TMainForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange && TntPanel3)
    TntPanel1Resize();
  trayStateChanged(event);
}

bool TMainForm::event(QEvent* event) {
  const bool done = QWidget::event(event);
  // The panels' needs changed (a font, a language): the window follows.
  if (event->type() == QEvent::LayoutRequest)
    fitMinimumSize();
  return done;
}

void TMainForm::fitMinimumSize() {
  // The design size, or what the panels need in a larger font.
  const QSize least = QSize(kDesignWidth, kDesignHeight).expandedTo(layout()->minimumSize());
  if (minimumSize() != least)
    setMinimumSize(least);
}

}  // namespace mrv
