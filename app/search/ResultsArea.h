#pragma once
// The right part of the Search tab: the results (grid, status line and
// buttons) and the preview, beside them or below them, split by a bar whose
// button shuts the preview and opens it again to the size it had. The
// preview is never made wider (or taller) than the part leaves room for.
#include <QWidget>

namespace mrv {

class CollapsibleSplitter;
class PreviewPanel;
struct AppSettings;

class ResultsArea : public QWidget {
  Q_OBJECT
public:
  ResultsArea(QWidget* results, PreviewPanel* preview, QWidget* parent = nullptr);

  // Whether the preview stands beside the results (or below them), and its
  // size along the split; kept in the settings.
  bool previewAtSide() const { return PreviewAtSide; }
  int previewSize() const { return PreviewSize; }
  // Open and wide enough to show anything.
  bool previewOpen() const;

  // Moves the preview between the right edge and the bottom of the results.
  void changeLayout();
  // Keeps the preview inside the part after a resize or a move of the bar.
  void fitPreview();

  void readSettings(const AppSettings& settings);
  void writeSettings(AppSettings& settings) const;

signals:
  // The preview was opened: it shows the selection.
  void previewOpened();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void recordPreviewSize();
  // The preview's size as a share of the part's width (side) or height
  // (bottom), which it keeps when the window changes its size.
  void recordPreviewShare();
  int room() const;

  CollapsibleSplitter* jvntscpspltrSpliterPreview = nullptr;
  QWidget* tntpnlResults = nullptr;
  PreviewPanel* tntpnlPanelPreview = nullptr;
  bool PreviewAtSide = true;
  int PreviewSize = 1;
  double previewShare_ = 0;
  // Whether the preview has a size of its own yet (saved, or opened once).
  bool previewSized_ = false;
};

}  // namespace mrv
