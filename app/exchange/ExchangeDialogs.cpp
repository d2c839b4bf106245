/*
 * Builds the file dialogs and failure messages for archive export and import. The ask functions
 * share chooseArchive, which differs only in filter and save mode and turns the interface text's
 * filter into Qt's form through qtFileFilter. The failure texts name the file by its absolute
 * native path and end the engine's message as a sentence.
 */
#include "exchange/ExchangeDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "core/Status.h"
#include "exchange/DatabaseImport.h"
#include "ui/Dialogs.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// An existing archive is replaced without a question: the export asks for
// the name precisely to write it.
QString chooseArchive(QWidget* parent, const QString& title, TextId filter, bool save) {
  // Every archive dialog proposes the "exp" extension.
  return Dialogs::chooseFile(parent, {.caption = title,
                                      .filter = qtFileFilter(qText(filter)),
                                      .defaultSuffix = QStringLiteral("exp"),
                                      .save = save,
                                      .askBeforeReplacing = false});
}

// An engine message as the end of a sentence.
QString sentence(const Status& status) {
  QString text = QString::fromStdString(status.message());
  // Adds the full stop only when the engine's message lacks one, so it is never doubled.
  if (!text.endsWith(QLatin1Char('.')))
    text += QLatin1Char('.');
  return text;
}

QString shown(const QString& path) {
  return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

}  // namespace

QString askExportArchive(QWidget* parent, const QString& title) {
  return chooseArchive(parent, title, texts::ExportFileFilter, true);
}

QString askImportArchive(QWidget* parent, const QString& title) {
  return chooseArchive(parent, title, texts::ImportFileFilter, false);
}

QString qtFileFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  // Reads text and pattern pairs; a trailing text with no pattern part is dropped, e.g. "A|*.a|B"
  // yields only the "A" entry.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& text = parts[i];
    // For "Export|*.exp;*.bak" the patterns become "*.exp *.bak", and the entry becomes "Export
    // (*.exp *.bak)".
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
    // "MRV Export File v5 (*.exp)" already names its patterns the way Qt reads them.
    if (text.trimmed().endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
      entries << text.trimmed();
    else
      entries << text.trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  // A filter with no complete pair is passed on unchanged.
  if (entries.isEmpty())
    return filter;
  return entries.join(QStringLiteral(";;"));
}

// encodeName gives the path in the local file system's 8-bit encoding, which is the form the
// engine takes.
std::string archivePathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString exportFailureText(const QString& path, const Status& status) {
  return QStringLiteral("Cannot export the databases to \"%1\": %2\n\n"
                        "No file was written and the ticks are kept. Choose a folder you can write to "
                        "(or untick or index the database named above), then press Ok again.")
      .arg(shown(path), sentence(status));
}

QString importFailureText(const QString& path, const Status& status, const ImportReport& report) {
  // An archive judged bad means nothing was installed, so the advice is to pick a real export; any
  // other failure points to the program folder's write access or free room.
  const QString what = report.badArchive
                           ? QStringLiteral("The catalogue and the databases folder were not changed. Choose "
                                            "an archive written by Export (a .exp file) and import again.")
                           : QStringLiteral("Check that the program folder can be written to and has free "
                                            "room, then import again.");
  return QStringLiteral("Cannot import \"%1\": %2\n\n%3").arg(shown(path), sentence(status), what);
}

}  // namespace mrv
