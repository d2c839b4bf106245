// The Index tab's "Import" and "Export" buttons.
#include <QLabel>
#include <QTableView>
#include <QToolButton>

#include "exchange/DatabaseImport.h"
#include "exchange/ExchangeDialogs.h"
#include "exchange/ExportForm.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"
#include "ui/UiText.h"

namespace mrv {

void TMainForm::btnExportClick() {
  if (refusedWhileRunning())
    return;
  if (!ExportForm) {
    ExportForm = new TExportForm(paths, catalogue, this);
    ExportForm->refusedWhileRunning = [this] { return refusedWhileRunning(); };
  }
  // Made after the settings were applied: it takes the window's font here.
  ExportForm->setFont(font());
  ExportForm->load(btnExport->text());
  Dialogs::exec(ExportForm);
}

void TMainForm::btnImportClick() {
  if (refusedWhileRunning())
    return;
  const QString path = askImportArchive(this, btnImport->text());
  if (path.isEmpty())
    return;
  // The engine checks the whole archive before it installs anything, and
  // appends to the window's catalogue and chooser, whose grids follow them.
  ImportReport report;
  const Status s = importDatabases(paths, archivePathBytes(path), catalogue, &chooser, report);
  if (!s.ok()) {
    Dialogs::showError(this, importFailureText(path, s, report));
    return;
  }
  // No message on success; a database given a new RealName (its old one was
  // taken here) is told on the information line.
  QString notes;
  for (const std::string& note : report.notes)
    notes += (notes.isEmpty() ? QString() : QStringLiteral("; ")) + QString::fromStdString(note);
  if (!notes.isEmpty())
    tntpnlInfoIndex->setText(notes);
  NextGrid3->viewport()->update();
}

}  // namespace mrv
