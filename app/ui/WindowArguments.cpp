/*
 * Reads the words after the program's name into a search text and a path to select, noting what
 * was wrong; a later error overwrites an earlier one.
 */
#include "ui/WindowArguments.h"

namespace mrv {

WindowArguments parseWindowArguments(const QStringList& arguments) {
  WindowArguments out;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    const bool search = a == QLatin1String("--search"), show = a == QLatin1String("--show");
    if (!search && !show) {
      out.error = QStringLiteral("unknown argument \"%1\"; usage: morvane [--search TEXT [--show PATH]]").arg(a);
      continue;
    }
    if (i + 1 >= arguments.size()) {
      out.error = QStringLiteral("%1 needs a value").arg(a);
      break;
    }
    (search ? out.search.emplace() : out.show) = arguments[++i];
  }
  // A path alone is dropped, so `--show /a` with no search gives an empty show and this error.
  if (!out.show.isEmpty() && !out.search) {
    out.error = QStringLiteral("--show needs --search");
    out.show.clear();
  }
  return out;
}

}  // namespace mrv
