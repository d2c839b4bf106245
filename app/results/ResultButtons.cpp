#include "results/ResultButtons.h"

#include <QPushButton>

#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

ResultButtons::ResultButtons(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tntpnlButtons"));
  setFixedHeight(30);
  const auto button = [this](const char* name, void (ResultButtons::*request)()) {
    auto* b = named(new QPushButton(this), name);
    connect(b, &QPushButton::clicked, this, request);
    return b;
  };
  btnSelectAll = button("btnSelectAll", &ResultButtons::selectAll);
  btnSelectNone = button("btnSelectNone", &ResultButtons::selectNone);
  btnOpenFolder = button("btnOpenFolder", &ResultButtons::openFolders);
  btnClipboard = button("btnClipboard", &ResultButtons::copyToClipboard);
  btnCopyFiles = button("btnCopyFiles", &ResultButtons::copyFiles);
  btnMoveFiles = button("btnMoveFiles", &ResultButtons::moveFiles);
  btnDeleteFiles = button("btnDeleteFiles", &ResultButtons::deleteFiles);
  btnExportFiles = button("btnExportFiles", &ResultButtons::exportFiles);
  retranslate();
}

void ResultButtons::retranslate() {
  btnSelectAll->setText(qText("01000210"_text));
  btnSelectNone->setText(qText("01000220"_text));
  btnOpenFolder->setText(qText("01000230"_text));
  btnClipboard->setText(qText("01000235"_text));
  btnCopyFiles->setText(qText("01000240"_text));
  btnMoveFiles->setText(qText("01000250"_text));
  btnDeleteFiles->setText(qText("01000260"_text));
  btnExportFiles->setText(qText("01000270"_text));
  btnSelectAll->setToolTip(qText("06000210"_text));
  btnSelectNone->setToolTip(qText("06000220"_text));
  btnClipboard->setToolTip(qText("06000235"_text));
  btnExportFiles->setToolTip(qText("06000270"_text));
}

void ResultButtons::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  const int h = height();
  const int each = w / 8 - 1;
  QPushButton* const row[] = {btnSelectAll, btnSelectNone, btnOpenFolder,  btnClipboard,
                              btnCopyFiles, btnMoveFiles,  btnDeleteFiles, btnExportFiles};
  int x = 2;
  for (int i = 0; i < 7; ++i) {
    row[i]->setGeometry(x, 2, each, h - 4);
    x += each;
  }
  btnExportFiles->setGeometry(x, 2, qMax(0, w - 3 - x), h - 4);
}

}  // namespace mrv
