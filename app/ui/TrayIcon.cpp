#include "ui/TrayIcon.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/SearchTab.h"
#include "settings/AppSettings.h"
#include "ui/MainForm.h"
#include "ui/UiText.h"

namespace mrv {

std::optional<bool> TrayIcon::availableForTest;

bool TrayIcon::available() {
  return availableForTest ? *availableForTest : QSystemTrayIcon::isSystemTrayAvailable();
}

TrayIcon::TrayIcon(TMainForm& form) : QObject(&form), form_(form) {
  CoolTrayIcon = new QSystemTrayIcon(this);
  CoolTrayIcon->setObjectName(QStringLiteral("CoolTrayIcon"));
  const QIcon icon = form.windowIcon().isNull() ? form.style()->standardIcon(QStyle::SP_FileDialogContentsView)
                                                : form.windowIcon();
  CoolTrayIcon->setIcon(icon);
  TntPopupMenu2 = new QMenu(&form);
  TntPopupMenu2->setObjectName(QStringLiteral("TntPopupMenu2"));
  tntmntmPopupMenuMinimize = TntPopupMenu2->addAction(QString(), this, &TrayIcon::showWindow);
  tntmntmPopupMenuMinimize->setObjectName(QStringLiteral("tntmntmPopupMenuMinimize"));
  HideMorvane1 = TntPopupMenu2->addAction(QString(), this, [this] { hideWindow(); });
  HideMorvane1->setObjectName(QStringLiteral("HideMorvane1"));
  TntPopupMenu2->addSeparator();
  Exit1 = TntPopupMenu2->addAction(QString(), this, &TrayIcon::exitProgram);
  Exit1->setObjectName(QStringLiteral("Exit1"));
  CoolTrayIcon->setContextMenu(TntPopupMenu2);
  connect(CoolTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
      clicked();
  });
  retranslate();
}

void TrayIcon::retranslate() {
  tntmntmPopupMenuMinimize->setText(qText("06000700"_text));
  HideMorvane1->setText(qText("06000710"_text));
  Exit1->setText(qText("06000720"_text));
  CoolTrayIcon->setToolTip(qText(texts::ProgramTitle).trimmed());
}

bool TrayIcon::hideWindow() {
  if (!available())
    return false;
  // Once shown, the icon stays for the rest of the run.
  CoolTrayIcon->show();
  form_.hide();
  form_.HiddenInTray = true;
  return true;
}

void TrayIcon::showWindow() {
  form_.bringToFront();  // clears HiddenInTray
  // Icons of files may have changed while the window was away.
  if (form_.searchTab)
    form_.searchTab->results()->model()->refreshIcons();
}

void TrayIcon::clicked() {
  AppSettings& st = *form_.settings;
  if (st.RestoreState == u"wsMaximized") {
    // Once, after a start in the tray of a window that ended maximised.
    form_.setWindowState(form_.windowState() | Qt::WindowMaximized);
    st.RestoreState.clear();
  }
  if (form_.HiddenInTray) {
    showWindow();
    return;
  }
  form_.raise();
  form_.activateWindow();
}

void TrayIcon::exitProgram() {
  form_.runState.HideOnClose = false;
  form_.close();
}

}  // namespace mrv
