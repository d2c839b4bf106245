#pragma once
// TDeleteFilesForm: asks before found files are deleted permanently (not to
// the trash). Its caption is the "Delete" button's current caption; "Ok"
// accepts, "Cancel" or closing declines.
#include <QDialog>

class QLabel;
class QPushButton;

namespace mrv {

class TDeleteFilesForm : public QDialog {
  Q_OBJECT
public:
  explicit TDeleteFilesForm(QWidget* parent = nullptr);
  // Texts from the interface texts, caption from the button.
  void prepare(const QString& caption);

  QLabel* lines[4] = {};
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
};

}  // namespace mrv
