#pragma once

#include "catalogue/DatabaseForm.h"

namespace mrv {

// "New": creates a database. Allowed at any time, also during a run: its
// write and the builder's both happen on the main thread.
class TNewForm : public DatabaseForm {
  Q_OBJECT
public:
  TNewForm(const AppPaths& paths, Catalogue& catalogue, DatabaseChooser& chooser, QWidget* parent = nullptr);

  // Empties the fields for a new database (called each time it opens).
  void reset();
  void retranslate();

protected:
  bool commit() override;
  void includeChosen(const QString& folder) override;
};

}  // namespace mrv
