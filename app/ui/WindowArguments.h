#pragma once
// The window's command line: `morvane [--search TEXT [--show PATH]]`, what a
// desktop's search (or a user) asks of it. The same words come to a running
// window over the single-instance channel.
#include <QString>
#include <QStringList>
#include <optional>

namespace mrv {

struct WindowArguments {
  std::optional<QString> search;  // search for this text at once
  QString show;                   // then select this file's row (a full path)
  QString error;                  // what was wrong; the window starts anyway
};

// `arguments` with the program's name first, as QCoreApplication gives them.
WindowArguments parseWindowArguments(const QStringList& arguments);

}  // namespace mrv
