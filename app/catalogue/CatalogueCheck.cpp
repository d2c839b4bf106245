/*
 * Runs prepareCatalogueForWriting before a write; its error is shown and refused, and its mending
 * note is shown as a warning.
 */
#include "catalogue/CatalogueCheck.h"

#include <QString>

#include "catalogue/CatalogueRepair.h"
#include "ui/Dialogs.h"

namespace mrv {

bool catalogueReadyForWriting(QWidget* parent, const AppPaths& paths, Catalogue& catalogue) {
  std::string note;
  const Status s = prepareCatalogueForWriting(paths, catalogue, &note);
  if (!s.ok()) {
    Dialogs::showError(parent, QString::fromStdString(s.message()));
    return false;
  }
  if (!note.empty())
    Dialogs::showWarning(parent, QString::fromStdString(note));
  return true;
}

}  // namespace mrv
