// Captions of the main window from the interface texts.
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "catalogue/IndexTab.h"
#include "search/SearchTab.h"
#include "settings/BootForm.h"
#include "ui/MainForm.h"
#include "ui/TrayIcon.h"
#include "ui/UiText.h"

namespace mrv {

void TMainForm::applyTexts() {
  TntPageControl1->setTabText(TntPageControl1->indexOf(tntTabSearch), qText(texts::SearchTab));
  TntPageControl1->setTabText(TntPageControl1->indexOf(tntTabIndex), qText(texts::IndexTab));
  TntLabel1->setText(qText(texts::SetupLabel));
  TntLabel2->setText(qText(texts::HelpLabel));
  TntLabel3->setText(qText(texts::AboutLabel));

  tntpnl24->setText(qText("01000280"_text));
  tntpnl3->setText(qText("01000400"_text));
  tntpnlFoundSearch->setText(qText(texts::SearchFoundWord));
  tntpnlTimeSearch->setText(qText(texts::SearchTimeWord));
  tntpnlSizeSearch->setText(qText(texts::SearchSizeWord));
  tntpnlSelectedSearch->setText(qText(texts::SearchSelectedWord));
  btnSelectAll->setText(qText("01000210"_text));
  btnSelectNone->setText(qText("01000220"_text));
  btnOpenFolder->setText(qText("01000230"_text));
  btnClipboard->setText(qText("01000235"_text));
  btnCopyFiles->setText(qText("01000240"_text));
  btnMoveFiles->setText(qText("01000250"_text));
  btnDeleteFiles->setText(qText("01000260"_text));
  btnExportFiles->setText(qText("01000270"_text));

  indexTab->retranslate();
  BootForm->retranslate();
  if (searchTab)
    searchTab->retranslate();
  if (tray)
    tray->retranslate();
}

}  // namespace mrv
