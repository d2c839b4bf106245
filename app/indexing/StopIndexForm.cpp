/*
 * Builds the modal stop notice: one centred, wrapping label above a single centred default button
 * that accepts. The label keeps its English text until prepare chooses one from the run state.
 * Only the button text follows the interface texts, through retranslate.
 */
#include "indexing/StopIndexForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/RunState.h"
#include "ui/FixedSize.h"
#include "ui/UiText.h"

namespace mrv {

TStopIndexForm::TStopIndexForm(const RunState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName(QStringLiteral("StopIndexForm"));
  setWindowTitle(QStringLiteral("Stop Index"));
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setModal(true);
  // The dialog takes its font and palette from the parent window.
  setAttribute(Qt::WA_WindowPropagation);
  keepFixedSize(this);
  auto* layout = new QVBoxLayout(this);
  lbl1 = new QLabel(QStringLiteral("Please, Stop Index"), this);
  lbl1->setObjectName(QStringLiteral("lbl1"));
  lbl1->setAlignment(Qt::AlignCenter);
  lbl1->setWordWrap(true);
  lbl1->setMinimumWidth(220);
  layout->addWidget(lbl1);
  btn1 = new QPushButton(this);
  btn1->setObjectName(QStringLiteral("btn1"));
  // Enter closes the notice.
  btn1->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(btn1);
  row->addStretch();
  layout->addLayout(row);
  connect(btn1, &QPushButton::clicked, this, &QDialog::accept);
  retranslate();
}

// Called at construction and again after a language change; the label is left alone.
void TStopIndexForm::retranslate() { btn1->setText(qText(texts::OkButton)); }

void TStopIndexForm::prepare() {
  // These two texts are fixed: no language file reaches them.
  if (state_.SearchRunning)
    lbl1->setText(QStringLiteral("Stop Search, Please"));
  if (state_.IndexRunning)
    lbl1->setText(QStringLiteral("Stop Index, Please"));
}

}  // namespace mrv
