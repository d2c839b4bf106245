#pragma once
// The file dialogs and the error texts of the two exchange buttons.
#include <QString>
#include <string>

class QWidget;

namespace mrv {

class Status;
struct ImportReport;

// The save dialog of "Ok" in the export dialog: title as given, the process's
// working folder, the export filter, default extension "exp", no question
// before replacing a file. Empty when cancelled.
QString askExportArchive(QWidget* parent, const QString& title);
// The open dialog of the import: an existing file only. Empty when cancelled.
QString askImportArchive(QWidget* parent, const QString& title);

// A filter of the interface texts ("Text|*.a;*.b|...") in Qt's form
// ("Text (*.a *.b);;...").
QString qtFileFilter(const QString& filter);

// The path as the engine takes it (the file system's bytes).
std::string archivePathBytes(const QString& path);

// The message boxes' texts: what failed, with the file, and what to do.
QString exportFailureText(const QString& path, const Status& status);
QString importFailureText(const QString& path, const Status& status, const ImportReport& report);

}  // namespace mrv
