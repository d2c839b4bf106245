// The setup dialog: language, font size, result options and the tray option
// applied at once, "Cancel" and the close box, and the history resets.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QMenu>
#include <QStyle>
#include <QtTest>

#include "catalogue/EditForm.h"
#include "core/TextFile.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/SearchStatusLine.h"
#include "search/SearchTab.h"
#include "search/TSearchPanel.h"
#include "settings/AppSettings.h"
#include "settings/BootForm.h"
#include "settings/InterfaceTexts.h"
#include "settings/SetupForm.h"
#include "support/TempDir.h"
#include "tst_widgets.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"

using namespace mrv;

namespace {

struct Window {
  test::TempDir home;
  TMainForm form{AppPaths::forFolder(home.path())};
  test::IndexTabParts tab{&form};
  Window() {
    test::writeFile(home / "lang/Deutsch.lng",
                    "\xFF\xFE" + test::utf16le("01000000=\"Suche\"\r\n06000600=\"Einstellungen\"\r\n"));
    test::writeFile(home / "lang/English.lng", "\xFF\xFE" + test::utf16le("01000000=\"Search\"\r\n"));
    form.startUp();
  }
  QString searchTabText() const {
    return form.TntPageControl1->tabText(form.TntPageControl1->indexOf(form.tntTabSearch));
  }
  // Opens the setup dialog and runs `steps` while it is open.
  void setup(const std::function<void(TSetupForm&)>& steps) {
    Dialogs::setStandingAnswer([&](QDialog* d) {
      steps(*static_cast<TSetupForm*>(d));
      return d->result();
    });
    form.TntLabel1->click();
    Dialogs::setStandingAnswer([](QDialog*) { return 0; });
  }
};

}  // namespace

class TestSetup : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { Dialogs::setStandingAnswer([](QDialog*) { return 0; }); }
  void cleanup() { interfaceTexts().resetToBuiltIn(); }
  void languageAppliesAtOnceAndCancelGoesBack();
  void sizeAndOptionsCloseBoxOkAndCancel();
  void historiesGoBackToTheBuiltInItems();
  void languagesOfBothFoldersAndCountersKeptAcrossAChange();
  void aFontChangeReachesEveryWidgetAtOnce();
};

void TestSetup::languageAppliesAtOnceAndCancelGoesBack() {
  Window w;
  QVERIFY(w.form.TntLabel1->isEnabled());
  // No language file in effect: the built-in English is in use, and the
  // list shows it as the English file, the languages in alphabetical order.
  w.setup([&](TSetupForm& d) {
    QCOMPARE(d.nxCbbLanguage->count(), 2);
    QCOMPARE(d.nxCbbLanguage->itemText(0), QStringLiteral("Deutsch"));
    QCOMPARE(d.nxCbbLanguage->currentText(), QStringLiteral("English"));
    d.nxCbbLanguage->setCurrentText(QStringLiteral("Deutsch"));
    QCOMPARE(w.searchTabText(), QStringLiteral("Suche"));
    QCOMPARE(w.form.tntpnlPanelInfo->text(), QStringLiteral("Einstellungen"));
    d.TntButton1->click();
  });
  QCOMPARE(w.searchTabText(), QStringLiteral("Suche"));
  QCOMPARE(w.form.settings->LanguageFile, Text(u"Deutsch.lng"));

  // A language in effect: only the languages are listed, it is selected,
  // and "Cancel" brings it back with its texts.
  w.setup([&](TSetupForm& d) {
    QCOMPARE(d.nxCbbLanguage->count(), 2);
    QCOMPARE(d.nxCbbLanguage->currentText(), QStringLiteral("Deutsch"));
    d.nxCbbLanguage->setCurrentText(QStringLiteral("English"));
    QCOMPARE(w.searchTabText(), QStringLiteral("Search"));
    d.TntButton2->click();
  });
  QCOMPARE(w.searchTabText(), QStringLiteral("Suche"));
}

void TestSetup::sizeAndOptionsCloseBoxOkAndCancel() {
  Window w;
  ResultTableModel* results = w.form.searchTab->results()->model();
  // Size 14 and the tray option, then the close box: the size stays, the
  // tray option does not.
  w.setup([&](TSetupForm& d) {
    d.nxCbbSizeFont->setCurrentText(QStringLiteral("14"));
    QCOMPARE(w.form.font().pointSize(), 14);
    // The dialog itself follows at once, and grows to hold its texts.
    QCOMPARE(d.font().pointSize(), 14);
    QTRY_VERIFY(d.width() >= d.layout()->totalSizeHint().width());
    d.chk1->click();
    d.reject();
  });
  QCOMPARE(w.form.settings->FontSize, Text(u"14"));
  QVERIFY(!w.form.settings->MinimizeToTray);
  // Every window that follows the font has it at once, and the one-line
  // panels are as high as a line of it.
  QCOMPARE(w.tab.EditForm->font().pointSize(), 14);
  QCOMPARE(test::child<QDialog>(&w.form, "StopIndexForm")->font().pointSize(), 14);
  int helpPoints = 0;
  Dialogs::setStandingAnswer([&](QDialog* d) {
    helpPoints = d->font().pointSize();
    return 0;
  });
  w.form.TntLabel2->click();
  QCOMPARE(helpPoints, 14);
  for (const char* line : {"tntpnlPanelInfoSearch", "tntpnlPanelStatus", "tntpnl24"}) {
    auto* panel = test::child<QWidget>(&w.form, line);
    QVERIFY2(panel->height() >= panel->fontMetrics().height() + 6, line);
  }
  QVERIFY(test::child<QWidget>(&w.form, "btnIndex")->height() >= 50);

  // Coloured lines at once; "Cancel" takes them back, "Ok" keeps the tray option.
  w.setup([&](TSetupForm& d) {
    QCOMPARE(d.nxCbbSizeFont->currentText(), QStringLiteral("14"));
    d.chkColorText->click();
    QVERIFY(results->coloredLines());
    d.TntButton2->click();
  });
  QVERIFY(!results->coloredLines() && !w.form.settings->ColoredLines);
  w.setup([&](TSetupForm& d) {
    d.chk1->click();
    d.TntButton1->click();
  });
  QVERIFY(w.form.settings->MinimizeToTray);
}

void TestSetup::historiesGoBackToTheBuiltInItems() {
  Window w;
  TSearchPanel* panel = w.form.searchTab->panel();
  QComboBox* searchBox = test::child<QComboBox>(&w.form, "nxCbbSearch");
  test::writeFile(w.home / "ini/search.ini", "\xFF\xFE" + test::utf16le("mine\r\n"));
  panel->loadHistories(w.home / "ini/");
  searchBox->setEditText(QStringLiteral("typed"));
  w.setup([&](TSetupForm& d) { d.btn3->click(); });
  QVERIFY(!fileExists(w.home / "ini/search.ini"));
  QCOMPARE(searchBox->currentText(), QStringLiteral("typed"));
  QCOMPARE(searchBox->count(), 9);
  QCOMPARE(searchBox->itemText(4), QStringLiteral("c v pdf"));
}

// The languages shipped with the program and those of the data folder are
// listed together, each name once; one of either kind applies; the
// counters keep their values when the words change.
void TestSetup::languagesOfBothFoldersAndCountersKeptAcrossAChange() {
  test::TempDir home, shipped;
  test::writeFile(home / "lang/Deutsch.lng",
                  "\xFF\xFE" + test::utf16le("01000720=\"Gefunden:\"\r\n02000020=\"Neu\"\r\n"));
  test::writeFile(shipped / "Deutsch.lng", "\xFF\xFE" + test::utf16le("01000720=\"Shipped:\"\r\n"));
  test::writeFile(shipped / "Spanish.lng", "\xFF\xFE" + test::utf16le("01000720=\"Encontrados:\"\r\n"));
  AppPaths paths = AppPaths::forFolder(home.path());
  paths.shippedLang = shipped.path();
  TMainForm form(paths);
  form.startUp();
  auto* found = test::child<QLabel>(&form, "tntpnlFoundSearch");
  form.findChild<SearchStatusLine*>(QStringLiteral("tntpnlPanelStatus"))->showFound(QStringLiteral("1,234"));

  QStringList listed;
  Dialogs::setStandingAnswer([&](QDialog* d) {
    auto* dialog = static_cast<TSetupForm*>(d);
    for (int i = 0; i < dialog->nxCbbLanguage->count(); ++i)
      listed << dialog->nxCbbLanguage->itemText(i);
    dialog->nxCbbLanguage->setCurrentText(QStringLiteral("Spanish"));
    dialog->TntButton1->click();
    return d->result();
  });
  form.TntLabel1->click();
  listed.sort();
  QCOMPARE(listed, (QStringList{"Deutsch", "Select Your Language", "Spanish"}));
  QCOMPARE(found->text(), QStringLiteral("Encontrados: 1,234"));
  QCOMPARE(form.settings->LanguageFile, Text(u"Spanish.lng"));

  // The data folder's own file of a name wins over the shipped one.
  QCOMPARE(test::child<QDialog>(&form, "NewForm")->windowTitle(), QStringLiteral("New"));
  QVERIFY(form.ChangeLanguage(u"Deutsch.lng"));
  QCOMPARE(found->text(), QStringLiteral("Gefunden: 1,234"));
  // The create dialog's design title gives way to the language's.
  QCOMPARE(test::child<QDialog>(&form, "NewForm")->windowTitle(), QStringLiteral("Neu"));
  QVERIFY(form.ChangeLanguage(u"Spanish.lng"));
  form.close();

  // The welcome dialog lists them alike, and a restart keeps the shipped
  // language the settings name.
  TMainForm again(paths);
  again.startUp();
  QCOMPARE(again.settings->LanguageFile, Text(u"Spanish.lng"));
  QCOMPARE(test::child<QLabel>(&again, "tntpnlFoundSearch")->text(), QStringLiteral("Encontrados:"));
  again.BootForm->fillLanguages();
  QCOMPARE(again.BootForm->CbbLang->count(), 3);
  Dialogs::setStandingAnswer([](QDialog*) { return 0; });
}

// A size chosen in the setup reaches every widget of every window that
// follows the font at once, without a restart: the main window's tabs,
// panels, grids, headers and buttons, and its dialogs.
void TestSetup::aFontChangeReachesEveryWidgetAtOnce() {
  Window w;
  w.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form));
  // Made before the change, as a user who opened them once would have.
  w.form.TntLabel2->click();
  w.form.TntLabel3->click();
  auto* check = test::child<QCheckBox>(&w.form, "chkContent");
  const auto indicator = [check] { return check->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check); };
  const int small = indicator();
  w.setup([&](TSetupForm& d) {
    d.nxCbbSizeFont->setCurrentText(QStringLiteral("14"));
    d.TntButton1->click();
  });
  QCoreApplication::processEvents();
  // Check boxes grow with it.
  QVERIFY2(indicator() > small, qPrintable(QStringLiteral("%1 -> %2").arg(small).arg(indicator())));
  // Widgets that keep a font of their own by design: the viewer's texts
  // (their track bar sets them), the welcome dialog, the about window's
  // heading (half as large again).
  const auto ownFont = [](const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
      if (w->objectName() == QLatin1String("atvwrViewer") || w->objectName() == QLatin1String("BootForm") ||
          w->objectName() == QLatin1String("tntpnl2") || w->objectName() == QLatin1String("webView"))
        return true;
    return false;
  };
  QStringList wrong;
  for (const QWidget* widget : w.form.findChildren<QWidget*>()) {
    if (ownFont(widget) || qobject_cast<const QMenu*>(widget))
      continue;
    if (widget->font().pointSize() != 14)
      wrong << QStringLiteral("%1 (%2): %3")
                   .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
                   .arg(widget->font().pointSize());
  }
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
