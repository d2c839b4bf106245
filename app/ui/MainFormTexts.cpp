// Captions of the main window from the interface texts.
#include <QTabWidget>
#include <QToolButton>

#include "analysis/AnalysisCommands.h"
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
  TntPanel1Resize();
  searchTab->retranslate();
  indexTab->retranslate();
  if (analysis)
    analysis->retranslate();
  BootForm->retranslate();
  // The window's creation sets the texts before the tray is made.
  if (tray)
    tray->retranslate();
}

}  // namespace mrv
