#pragma once

#include "catalogue/DatabaseForm.h"

namespace mrv {

// "Edit": changes the title, the folders and the schedule of one database;
// its RealName, counts and last update stay.
class TEditForm : public DatabaseForm {
  Q_OBJECT
public:
  TEditForm(const AppPaths& paths, Catalogue& catalogue, DatabaseChooser& chooser, QWidget* parent = nullptr);

  // Fills the fields from the database of this RealName (each time it opens).
  void load(TextView realName);
  const Text& realName() const { return realName_; }
  void retranslate();

protected:
  bool commit() override;

private:
  Text realName_;
};

// The exclude text as the box shows it: a line after every ";", each keeping
// its ";"; a rest without ";" is the last line.
QString excludeLines(const QString& exclude);

}  // namespace mrv
