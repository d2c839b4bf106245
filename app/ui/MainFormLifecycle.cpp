// The life of the main window: creation, the start-up continuation, the
// first-show check, the close request and the close.
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include <malloc.h>

#include "analysis/AnalysisCommands.h"
#include "analysis/FolderMounts.h"
#include "analysis/BackgroundWork.h"
#include "catalogue/BackgroundUnpack.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/FixedDrives.h"
#include "catalogue/IndexFilePaths.h"
#include "catalogue/IndexTab.h"
#include "catalogue/ProgramLock.h"
#include "core/Leftovers.h"
#include "core/SystemInfo.h"
#include "exchange/DatabaseImport.h"
#include "indexing/QtMainThread.h"
#include "search/SearchTab.h"
#include "settings/AppSettings.h"
#include "settings/BootForm.h"
#include "ui/Dialogs.h"
#include "ui/InfoLine.h"
#include "ui/MainForm.h"
#include "ui/TrayIcon.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
// Every 5 s, as the schedule timer: often enough to matter for a program left
// in the tray for days, rare enough to cost nothing.
constexpr int kTrimMs = 5000;
}  // namespace

void TMainForm::FormCreate() {
  runState.ScheduledRun = false;
  runState.HideOnClose = true;
  {
    std::lock_guard<std::mutex> g(runState.lock);
    runState.SearchFile.clear();
    runState.BuildFile.clear();
  }
  paths.createFolders();
  // Without the lock (a read-only program folder) the program still runs.
  desktopLock = std::make_unique<ProgramLock>();
  static_cast<void>(acquireDesktopLock(paths, *desktopLock));
  applyTexts();

  tmrTrim = new QTimer(this);
  tmrTrim->setObjectName(QStringLiteral("tmrTrim"));
  tmrTrim->setInterval(kTrimMs);
  // Gives freed heap back to the system, so a program left in the tray for
  // days stays small.
  connect(tmrTrim, &QTimer::timeout, this, [this] {
    if (!runState.SearchRunning)
      malloc_trim(0);
  });
  tmrTrim->start();
}

TMainForm::~TMainForm() {
  closeDown();
  // The models and the tabs observe the catalogue and the chooser,
  // which are members of this window and go before QWidget deletes its
  // children: the children go first, while what they observe still exists.
  const QObjectList children = this->children();
  for (QObject* child : children)
    delete child;
}

void TMainForm::startUp() {
  // What a killed index run or import left behind goes before anything is
  // read (an index run of `mrv` that still writes keeps its files).
  removeLeftoverFiles(paths.databases, {}, false);  // a stopped writer must not hold up the start
  removeAbandonedImport(paths);
  // Catalogues a killed window left mounted as folders.
  FolderMounts::removeLeftovers();
  CatalogueLoadReport report;
  const Status s = loadCatalogue(paths, catalogue, report);
  if (!s.ok())
    Dialogs::showError(this, QString::fromStdString(s.message()));
  else if (!report.clean())
    Dialogs::showError(this, QString::fromStdString(report.text()));
  unpackInBackground();
  AddBootNextGrid02(catalogue, chooser);
  indexTab->catalogueLoaded();
  readINI();
  searchTab->setColoredLines(settings->ColoredLines);
  searchTab->setSearchWhileTyping(settings->SearchWhileTyping);
  searchTab->setOriginalIcons(settings->OriginalIcons);
  if (!settings->LanguageFile.empty())
    ChangeLanguage(settings->LanguageFile);
  MaxMinNorWindows();
  TntPanel1Resize();
}

void TMainForm::unpackInBackground() {
  // The window comes up at once whatever the catalogue's size: the index
  // files are unpacked behind it, and a search of a database still being
  // unpacked waits for that one (and says so).
  std::vector<BackgroundUnpack::Database> databases;
  for (const DatabaseEntry& e : catalogue.rows())
    databases.push_back({e.NameDatabase, e.RealName});
  if (databases.empty())
    return;
  const QPointer<TMainForm> self(this);
  unpack_ = std::make_unique<BackgroundUnpack>(paths, std::move(databases), [self](const std::string& problem) {
    // From the unpacking thread: the message is shown on the window's.
    QMetaObject::invokeMethod(
        self.data(), [self, text = QString::fromStdString(problem)] {
          if (self)
            self->tntpnlPanelInfo->setText(text);
        },
        Qt::QueuedConnection);
  });
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  runState.FirstShowPending = true;
  // The check runs once the window is on the screen, so the welcome dialog
  // stands over it.
  QTimer::singleShot(0, this, &TMainForm::firstRunCheck);
}

void TMainForm::firstRunCheck() {
  if (!runState.FirstShowPending.exchange(false))
    return;
  if (!catalogue.empty())
    return;
  BootForm->WelcomeAccepted = false;
  BootForm->fillLanguages();
  Dialogs::exec(BootForm);
  if (!BootForm->WelcomeAccepted)
    return;
  std::vector<Text> labels;
  Text include;
  for (const QString& root : fixedDrives()) {
    labels.push_back(volumeLabel(toFsName(fromQs(root))));
    include += fromQs(root) + u";";
  }
  const Status s = writeFirstRunDefault(paths, catalogue, firstRunDefaultTitle(labels), include);
  if (!s.ok()) {
    Dialogs::showError(this, QString::fromStdString(s.message()));
    return;
  }
  // The first index of a whole machine takes a while: the Index tab's
  // panels show which database is read, how many entries, for how long.
  TntPageControl1->setCurrentWidget(tntTabIndex);
  indexTab->btnIndexClick();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // With "Minimize to Tray Icon on Exit" on, only the tray's "Exit" or a
  // shutdown closes; otherwise the window goes to the tray. Without a tray
  // on this desktop the close goes ahead: a hidden window could not come back.
  if (settings->MinimizeToTray && runState.HideOnClose && !runState.ShutdownPending && hideToTray()) {
    event->ignore();
    return;
  }
  closeDown();
  event->accept();
  emit ended();
}

void TMainForm::closeDown() {
  if (closedDown_)
    return;
  closedDown_ = true;
  tmrTrim->stop();
  // Also when the search ended: its last rows and its end may still be
  // queued for this thread.
  searchTab->stopForClose();
  indexTab->stopForClose();
  writeINI();
  // An unpack under way ends with the database it is at, and the views of
  // an index end their reading, before the unpacked files are removed.
  unpack_.reset();
  analysis->stopVerify();
  folderMounts->unmountAll();
  for (BackgroundWork* work : findChildren<BackgroundWork*>())
    work->waitForAll();
  removeUnpackedIndexFiles(paths, catalogue);
  desktopLock.reset();
}

void TMainForm::sessionEnding() { runState.ShutdownPending = true; }

void TMainForm::terminate() {
  runState.ShutdownPending = true;
  close();
}

void TMainForm::bringToFront() {
  HiddenInTray = false;
  if (isMinimized())
    setWindowState((windowState() & ~Qt::WindowMinimized) |
                   (settings->RestoreState == u"wsMaximized" ? Qt::WindowMaximized : Qt::WindowNoState));
  show();
  raise();
  activateWindow();
}

}  // namespace mrv
