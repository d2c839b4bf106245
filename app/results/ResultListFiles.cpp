// The result list's actions on the files of the selected rows: export,
// clipboard, opening, copying, moving, deleting and the trash.
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QSaveFile>
#include <QTableView>
#include <QUrl>

#include "core/Format.h"
#include "results/DeleteFilesForm.h"
#include "results/FileManager.h"
#include "results/FilePaths.h"
#include "results/PathActions.h"
#include "results/ResultExport.h"
#include "results/ResultList.h"
#include "results/ResultRow.h"
#include "results/ResultTableModel.h"
#include "ui/Dialogs.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// Opening more rows than this at once is asked about first.
constexpr size_t kOpenWithoutAsking = 15;

// The user's long time format without a time-zone part, which the clock of
// a file date does not have.
QString longTimeFormat() {
  const QString format = QLocale().timeFormat(QLocale::LongFormat);
  QString out;
  bool quoted = false;
  for (QChar c : format) {
    if (c == u'\'')
      quoted = !quoted;
    if (!quoted && c == u't')
      continue;
    out.append(c);
  }
  return out.trimmed();
}

// The rows with their positions in the whole list, for the exporter.
struct ExportRows {
  std::vector<ResultRow> rows;
  std::vector<ExportedRow> exported;
  ExportRows(const ResultTableModel& model, const std::vector<int>& selected) {
    rows.reserve(selected.size());
    for (int row : selected)
      rows.push_back(model.row(row));
    exported.reserve(selected.size());
    for (size_t i = 0; i < selected.size(); ++i)
      exported.push_back({selected[i] + 1, rows[i]});
  }
};

}  // namespace

Text exportDateText(DateTime value) {
  const CivilTime c = civilFromDateTime(value);
  QString text = QLocale().toString(QDate(c.year, c.month, c.day), QLocale::ShortFormat);
  if (c.hour != 0 || c.minute != 0 || c.second != 0)
    text += u' ' + QLocale().toString(QTime(c.hour, c.minute, c.second), longTimeFormat());
  return fromQs(text);
}

void ResultList::showError(const QString& text) { Dialogs::showError(nxtgrdResult->window(), text); }

bool ResultList::noneSelected(const std::vector<int>& rows) {
  if (!rows.empty())
    return false;
  emit note(qText(texts::NothingSelected));
  return true;
}

void ResultList::btnExportFilesClick() {
  emit focusUsed(FocusCode::Export);
  const std::vector<int> rows = selectedRows();
  if (noneSelected(rows))
    return;
  QString fileName = Dialogs::chooseFile(nxtgrdResult->window(),
                                         {.caption = qText("01000270"_text),
                                          .filter = QStringLiteral("CSV File(*.csv) (*.CSV *.csv)"),
                                          .defaultSuffix = QStringLiteral("csv"),
                                          .save = true});
  if (fileName.isEmpty())
    return;
  if (QFileInfo(fileName).suffix().isEmpty())
    fileName += QStringLiteral(".csv");
  // Written to a temporary file and renamed over the target, so a failed
  // export never leaves half a file or destroys the one it was to replace.
  QSaveFile file(fileName);
  const auto fail = [&] {
    showError(QStringLiteral("Cannot create file \"%1\". %2")
                  .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()), file.errorString()));
  };
  if (!file.open(QIODevice::WriteOnly)) {
    fail();
    return;
  }
  ExportHeader header;
  const auto caption = [this](int column) {
    return fromQs(model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
  };
  header.Name = caption(ResultTableModel::ColName);
  header.Folder = caption(ResultTableModel::ColFolder);
  header.Extension = caption(ResultTableModel::ColExtension);
  header.Size = caption(ResultTableModel::ColSize);
  header.Date = caption(ResultTableModel::ColDate);
  header.Database = caption(ResultTableModel::ColDatabase);
  const ExportRows selected(*model_, rows);
  const std::string text = exportFileBytes(header, selected.exported, exportDateText);
  const QByteArray bytes = QByteArray::fromStdString(text);
  if (file.write(bytes) != bytes.size() || !file.commit())
    fail();
}

void ResultList::btnClipboardClick() {
  const std::vector<int> rows = selectedRows();
  if (noneSelected(rows))
    return;
  const ExportRows selected(*model_, rows);
  QApplication::clipboard()->setText(qs(clipboardText(selected.exported, exportDateText)));
}

void ResultList::openPath(const FsPath& path) {
  Dialogs::openUrl(fileUrl(path), this,
                   [this, path] { emit note(qText(texts::NoProgramOpens).arg(shownPath(path))); });
}

bool ResultList::saidUnplugged(int row) {
  // Stat by the path's own bytes: a QString would lose those not UTF-8.
  struct stat st {};
  if (!unplugged || ::lstat(fsPath(model_->fullPath(row)).constData(), &st) == 0)
    return false;
  const QString text = unplugged(row);
  if (text.isEmpty())
    return false;
  emit note(text);
  return true;
}

void ResultList::openRow(int row) {
  if (!saidUnplugged(row))
    openPath(fsPath(model_->fullPath(row)));
}

bool ResultList::agreedToOpen(size_t count, const QString& question) {
  if (count <= kOpenWithoutAsking)
    return true;
  return Dialogs::ask(nxtgrdResult->window(), question.arg(qs(countText(static_cast<double>(count)))));
}

void ResultList::openSelected() {
  const std::vector<int> rows = selectedRows();
  if (noneSelected(rows) || !agreedToOpen(rows.size(), qText(texts::OpenFilesQuestion)))
    return;
  for (int row : rows)
    openRow(row);
}

void ResultList::openContainingFolder() {
  const std::vector<int> rows = selectedRows();
  if (noneSelected(rows) || saidUnplugged(rows.front()))
    return;
  // The file manager shows the first row's folder with the selected files
  // of that folder selected.
  const FsPath folder = fsPath(model_->folder(rows.front()));
  FsPaths files;
  for (int row : rows)
    if (fsPath(model_->folder(row)) == folder)
      files.append(fsPath(model_->fullPath(row)));
  showInFileManager(files, this, [this, folder] { openPath(folder); });
}

void ResultList::copyFiles() {
  const std::vector<int> rows = selectedRows();
  if (noneSelected(rows) || saidUnplugged(rows.front()))
    return;
  QList<QUrl> urls;
  QByteArray gnome("copy");
  for (int row : rows) {
    const QUrl url = fileUrl(fsPath(model_->fullPath(row)));
    urls.append(url);
    gnome += '\n' + url.toEncoded();
  }
  auto* data = new QMimeData;
  data->setUrls(urls);
  // File managers of GNOME and its relatives paste files from this form.
  data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
  QApplication::clipboard()->setMimeData(data);
}

FsPaths ResultList::selectedPaths() const {
  FsPaths paths;
  for (int row : selectedRows())
    paths.append(fsPath(model_->fullPath(row)));
  return paths;
}

void ResultList::copyPaths() {
  if (!noneSelected(selectedRows()))
    copyPathsToClipboard(selectedPaths());
}

void ResultList::moveToTrash() {
  const std::vector<FileOpItem> items = selectedItems();
  const std::vector<int> rows = selectedRows();
  if (noneSelected(rows) || saidUnplugged(rows.front()))
    return;
  // The viewer lets go of what goes; the list itself stays as it is: rows
  // keep showing what the catalogue holds.
  emit filesAboutToChange(items);
  FileOpReport report;
  for (const QString& failure : mrv::moveToTrash(selectedPaths()))
    report.failures.push_back(failure.toStdString());
  reportFailures(report);
}

std::vector<FileOpItem> ResultList::selectedItems() const {
  const Text folderLabel = uiText(texts::FolderLabel);
  std::vector<FileOpItem> items;
  for (int row : selectedRows())
    items.push_back({toFsName(model_->fullPath(row)), model_->row(row).isFolderRow(folderLabel)});
  return items;
}

void ResultList::btnOpenFolderClick() {
  const std::vector<int> rows = selectedRows();
  // One folder window per selected row.
  if (noneSelected(rows) || !agreedToOpen(rows.size(), qText(texts::OpenFoldersQuestion)))
    return;
  // A folder of an unplugged disk names the disk to plug in, as its files do.
  for (int row : rows)
    if (!saidUnplugged(row))
      openPath(fsPath(model_->folder(row)));
}

QString ResultList::chooseTargetFolder(const QString& caption) {
  const QString folder = Dialogs::chooseFolder(nxtgrdResult->window(), caption, lastTargetFolder_);
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    return {};
  lastTargetFolder_ = folder;
  return folder;
}

void ResultList::reportFailures(const FileOpReport& report) {
  if (report.failures.empty())
    return;
  // The first few are enough to see what went wrong; the count tells the rest.
  constexpr size_t kShown = 10;
  QStringList lines;
  for (size_t i = 0; i < report.failures.size() && i < kShown; ++i)
    lines.append(QString::fromStdString(report.failures[i]));
  if (report.failures.size() > kShown)
    lines.append(QStringLiteral("... and %1 more").arg(report.failures.size() - kShown));
  showError(QStringLiteral("%1 of the selected entries could not be handled:\n%2")
                .arg(report.failures.size())
                .arg(lines.join(u'\n')));
}

void ResultList::btnCopyFilesClick() { copyOrMoveSelected(false); }

void ResultList::btnMoveFilesClick() { copyOrMoveSelected(true); }

void ResultList::copyOrMoveSelected(bool move) {
  const std::vector<FileOpItem> items = selectedItems();
  const std::vector<int> rows = selectedRows();
  // Before the target is asked for: there is nothing to copy from an
  // unplugged disk.
  if (noneSelected(rows) || saidUnplugged(rows.front()))
    return;
  // Titled as the button pressed.
  const QString target = chooseTargetFolder(qText(move ? "01000250"_text : "01000240"_text));
  if (target.isEmpty())
    return;
  if (move)
    emit filesAboutToChange(items);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FileOpReport report;
  (move ? moveEntries : copyEntries)(items, QFile::encodeName(target).toStdString(), report);
  QApplication::restoreOverrideCursor();
  reportFailures(report);
}

void ResultList::btnDeleteFilesClick() {
  if (noneSelected(selectedRows()))
    return;
  if (!deleteFilesForm_)
    deleteFilesForm_ = new TDeleteFilesForm(nxtgrdResult->window());
  deleteFilesForm_->prepare(qText("01000260"_text));
  const int answer = Dialogs::exec(deleteFilesForm_);
  // The selection may have changed while the dialog was open.
  const std::vector<FileOpItem> items = selectedItems();
  if (answer != QDialog::Accepted || items.empty())
    return;
  emit filesAboutToChange(items);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FileOpReport report;
  deleteEntries(items, report);
  QApplication::restoreOverrideCursor();
  reportFailures(report);
}

}  // namespace mrv
