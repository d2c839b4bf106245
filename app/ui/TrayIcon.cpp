/*
 * Builds the tray icon and its three-entry menu, turns the menu's choices and clicks on the icon
 * into signals, and fills in their captions from the interface texts. The icon stays hidden until
 * showIcon() finds a tray, and notify() shows a message only while the icon is visible.
 */
#include "ui/TrayIcon.h"

#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

#include "ui/UiText.h"

namespace mrv {

// A value given to setAvailable wins, yet value_or evaluates its argument first, so the desktop is
// asked at every call.
bool TrayIcon::available() const { return available_.value_or(QSystemTrayIcon::isSystemTrayAvailable()); }

TrayIcon::TrayIcon(QWidget& window) : QObject(&window) {
  CoolTrayIcon = new QSystemTrayIcon(this);
  CoolTrayIcon->setObjectName(QStringLiteral("CoolTrayIcon"));
  // Without a window icon a standard style icon is used, so the tray still has a picture to show.
  const QIcon icon = window.windowIcon().isNull() ? window.style()->standardIcon(QStyle::SP_FileDialogContentsView)
                                                  : window.windowIcon();
  CoolTrayIcon->setIcon(icon);
  TntPopupMenu2 = new QMenu(&window);
  TntPopupMenu2->setObjectName(QStringLiteral("TntPopupMenu2"));
  // The actions start with empty captions; retranslate() at the end of the constructor fills them.
  tntmntmPopupMenuMinimize = TntPopupMenu2->addAction(QString(), this, &TrayIcon::showRequested);
  tntmntmPopupMenuMinimize->setObjectName(QStringLiteral("tntmntmPopupMenuMinimize"));
  HideMorvane1 = TntPopupMenu2->addAction(QString(), this, &TrayIcon::hideRequested);
  HideMorvane1->setObjectName(QStringLiteral("HideMorvane1"));
  TntPopupMenu2->addSeparator();
  Exit1 = TntPopupMenu2->addAction(QString(), this, &TrayIcon::exitRequested);
  Exit1->setObjectName(QStringLiteral("Exit1"));
  CoolTrayIcon->setContextMenu(TntPopupMenu2);
  // Only a single or double click emits clicked(); a context click opens the menu set above.
  connect(CoolTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
      emit clicked();
  });
  retranslate();
}

void TrayIcon::retranslate() {
  tntmntmPopupMenuMinimize->setText(qText("06000700"_text));
  HideMorvane1->setText(qText("06000710"_text));
  Exit1->setText(qText("06000720"_text));
  // The title is trimmed of surrounding blanks before it becomes the tooltip, and the same is done
  // for the message title in notify().
  CoolTrayIcon->setToolTip(qText(texts::ProgramTitle).trimmed());
}

void TrayIcon::notify(const QString& text) {
  // While the icon is hidden the message is dropped.
  if (CoolTrayIcon->isVisible())
    CoolTrayIcon->showMessage(qText(texts::ProgramTitle).trimmed(), text, QSystemTrayIcon::Information);
}

bool TrayIcon::showIcon() {
  if (!available())
    return false;
  CoolTrayIcon->show();
  return true;
}

}  // namespace mrv
