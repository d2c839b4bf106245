#pragma once

#include <QDialog>

#include "catalogue/CatalogueFile.h"

class QLabel;
class QPushButton;

namespace mrv {

// "Delete": removes one database from the catalogue and its index files.
class TDeleteForm : public QDialog {
  Q_OBJECT
public:
  TDeleteForm(const AppPaths& paths, Catalogue& catalogue, DatabaseChooser& chooser, QWidget* parent = nullptr);

  void load(TextView realName);
  void retranslate();

  QLabel* TntLabel1 = nullptr;
  QPushButton* TntButton2 = nullptr;  // Ok
  QPushButton* TntButton1 = nullptr;  // Cancel

private:
  const AppPaths& paths_;
  Catalogue& catalogue_;
  DatabaseChooser& chooser_;
  Text realName_;
};

}  // namespace mrv
