/*
 * A modal confirmation dialog for removing one database. load() stores the RealName and shows the
 * database's title after the dialog caption. Ok passes that stored name to deleteDatabase along
 * with the shared catalogue and chooser, so load() must run before the dialog is shown. The dialog
 * accepts only after a successful delete; a catalogue that cannot be written or a failed delete
 * leaves it open.
 */
#include "catalogue/DeleteForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue/CatalogueCheck.h"
#include "ui/Dialogs.h"
#include "ui/FixedSize.h"
#include "ui/UiText.h"

namespace mrv {

TDeleteForm::TDeleteForm(const AppPaths& paths, Catalogue& catalogue, DatabaseChooser& chooser, QWidget* parent)
    : QDialog(parent), paths_(paths), catalogue_(catalogue), chooser_(chooser) {
  setObjectName(QStringLiteral("DeleteForm"));
  // Only a close button in the title bar, and the dialog stays above other windows while it asks.
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setModal(true);
  setAttribute(Qt::WA_WindowPropagation);
  keepFixedSize(this);
  auto* layout = new QVBoxLayout(this);
  TntLabel1 = new QLabel(this);
  TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
  TntLabel1->setWordWrap(true);
  TntLabel1->setMinimumWidth(320);
  layout->addWidget(TntLabel1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  TntButton2 = new QPushButton(this);
  TntButton2->setObjectName(QStringLiteral("TntButton2"));
  TntButton1 = new QPushButton(this);
  TntButton1->setObjectName(QStringLiteral("TntButton1"));
  buttons->addWidget(TntButton2);
  buttons->addWidget(TntButton1);
  layout->addLayout(buttons);
  // Cancel only rejects; nothing is written.
  connect(TntButton1, &QPushButton::clicked, this, &QDialog::reject);
  connect(TntButton2, &QPushButton::clicked, this, [this] {
    // When the catalogue is not ready for writing, the handler returns without closing the dialog.
    if (!catalogueReadyForWriting(this, paths_, catalogue_))
      return;
    const Status s = deleteDatabase(paths_, catalogue_, &chooser_, realName_);
    // A failed delete shows its message and keeps the dialog open, so the user can cancel or try
    // again.
    if (!s.ok()) {
      Dialogs::showError(this, QString::fromStdString(s.message()));
      return;
    }
    accept();
  });
  retranslate();
}

void TDeleteForm::retranslate() {
  setWindowTitle(qText(texts::DeleteCaption));
  TntButton2->setText(qText(texts::OkButton));
  TntButton1->setText(qText(texts::CancelButton));
}

void TDeleteForm::load(TextView realName) {
  realName_ = Text(realName);
  const DatabaseEntry* e = catalogue_.entry(realName);
  // The caption comes from windowTitle(), which retranslate has set by now. A RealName missing
  // from the catalogue shows just the caption and ": ".
  TntLabel1->setText(windowTitle() + QStringLiteral(": ") + (e ? qs(e->NameDatabase) : QString()));
}

}  // namespace mrv
