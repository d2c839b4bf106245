#pragma once
// The button row under the result grid: "All", "None", "Open",
// "Clipboard", "Copy", "Move", "Delete" and "Export", side by side in equal
// widths, the last taking what is left. Each press is a request to the
// result list. A caption is never cut: when an eighth of the row is too
// narrow for the widest one (a narrow window, a large font), the buttons
// stand four to a row, or three, two or one.
#include <QWidget>

class QPushButton;

namespace mrv {

class ResultButtons : public QWidget {
  Q_OBJECT
public:
  explicit ResultButtons(QWidget* parent = nullptr);

  void retranslate();
  // As narrow as the row may be: two buttons to a row (narrower, the
  // buttons would take the grid's height).
  QSize minimumSizeHint() const override;

signals:
  void selectAll();
  void selectNone();
  void openFolders();
  void copyToClipboard();
  void copyFiles();
  void moveFiles();
  void deleteFiles();
  void exportFiles();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // Places the buttons for the width, the font and the captions now.
  void relayout();
  // The width of the widest caption's button.
  int widestButton() const;

  QPushButton* btnSelectAll = nullptr;
  QPushButton* btnSelectNone = nullptr;
  QPushButton* btnOpenFolder = nullptr;
  QPushButton* btnClipboard = nullptr;
  QPushButton* btnCopyFiles = nullptr;
  QPushButton* btnMoveFiles = nullptr;
  QPushButton* btnDeleteFiles = nullptr;
  QPushButton* btnExportFiles = nullptr;
};

}  // namespace mrv
