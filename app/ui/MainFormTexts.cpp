// Captions of the main window from the interface texts.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "catalogue/CatalogueTableModel.h"
#include "catalogue/DeleteForm.h"
#include "catalogue/EditForm.h"
#include "catalogue/NewForm.h"
#include "core/RunState.h"
#include "indexing/StopIndexForm.h"
#include "search/SearchTab.h"
#include "settings/BootForm.h"
#include "ui/MainForm.h"
#include "ui/TrayIcon.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

void setMenuTexts(QMenu* menu, const QList<QString>& texts) {
  int i = 0;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator())
      continue;
    if (i < texts.size())
      a->setText(texts[i]);
    ++i;
  }
}

}  // namespace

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

  btnAdd->setText(qText(texts::AddCaption));
  btnEdit->setText(qText(texts::EditCaption));
  btnDelete->setText(qText(texts::DeleteCaption));
  btnImport->setText(qText(texts::ImportCaption));
  btnExport->setText(qText(texts::ExportCaption));
  btnIndex->setText(qText(runState.IndexRunning ? texts::StopIndexCaption : texts::IndexCaption));
  if (!runState.IndexRunning) {
    tntpnlDatabaseIndex->setText(qText(texts::IndexDatabaseWord));
    tntpnlFoundIndex->setText(qText(texts::IndexFoundPanel));
    tntpnlTimeIndex->setText(qText(texts::IndexTimeWord));
    tntpnlSizeIndex->setText(qText(texts::IndexSizeWord));
  }

  const QString number = qText("08000300"_text);
  const QString checkbox = qText("08000310"_text);
  setMenuTexts(MenuHeaderIndex, {number, checkbox, qText("02000110"_text), qText("02000112"_text),
                                 qText("02000114"_text), qText("02000120"_text), qText("02000130"_text),
                                 qText("02000140"_text), qText("02000150"_text)});
  catalogueModel->retranslate();

  NewForm->retranslate();
  EditForm->retranslate();
  DeleteForm->retranslate();
  StopIndexForm->retranslate();
  BootForm->retranslate();
  if (searchTab)
    searchTab->retranslate();
  if (tray)
    tray->retranslate();
}

}  // namespace mrv
