// The index button and the schedule timer of the main window.
#include <QToolButton>

#include "indexing/IndexBuilder.h"
#include "indexing/IndexRun.h"
#include "indexing/StopIndexForm.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"

namespace mrv {

void TMainForm::btnIndexClick() {
  indexRun->updateTexts();
  if (indexRun->builder().btnIndexClick() == IndexBuilder::Click::StopNotice) {
    StopIndexForm->prepare();
    Dialogs::exec(StopIndexForm);
  }
}

void TMainForm::tmrScheduledTimer() {
  if (runState.SearchRunning || runState.IndexRunning)
    return;
  indexRun->updateTexts();
  indexRun->builder().tmrScheduledTimer();
}

}  // namespace mrv
