/*
 * Builds the confirmation dialog for permanent deletion: four centred lines, a sunken separator
 * and an Ok/Cancel pair below them. The English button texts set at construction are placeholders
 * until prepare fills every text from the interface texts. prepare runs again before each showing,
 * so a language change reaches the dialog the next time it opens.
 */
#include "results/DeleteFilesForm.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/UiText.h"

namespace mrv {

TDeleteFilesForm::TDeleteFilesForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TDeleteFilesForm"));
  // CustomizeWindowHint with only a title and close button leaves out the other title bar buttons,
  // and the dialog stays above other windows.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_WindowPropagation);
  auto* column = new QVBoxLayout(this);
  // The reference to the pointer lets each array slot receive its own new label.
  for (QLabel*& line : lines) {
    line = new QLabel(this);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
  }
  // Bold, and otherwise the dialog's font (which follows the settings').
  QFont bold;
  bold.setBold(true);
  // Only the first line is bold.
  lines[0]->setFont(bold);
  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  column->addWidget(separator);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setDefault(true);  // a stray Enter deletes nothing
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addStretch();
  column->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // A fixed size means the dialog takes its layout's size hint and cannot be resized, so longer
  // texts from prepare widen it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TDeleteFilesForm::prepare(const QString& caption) {
  setWindowTitle(caption);
  lines[0]->setText(qText("06000740"_text));
  lines[1]->setText(qText("06000750"_text));
  lines[2]->setText(qText("06000760"_text));
  lines[3]->setText(qText("06000730"_text));
  btnOk->setText(qText(texts::OkButton));
  btnCancel->setText(qText(texts::CancelButton));
}

}  // namespace mrv
