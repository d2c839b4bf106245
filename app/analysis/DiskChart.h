#pragma once
// A treemap of what takes a disk's space: one block per line of the
// overview, its area in proportion to its bytes, painted with QPainter. A
// click on a block asks for that block's files.
#include <QWidget>
#include <vector>

namespace mrv {

class DiskChart : public QWidget {
  Q_OBJECT
public:
  struct Block {
    QString label;    // as shown
    QString key;      // what a click hands on
    qint64 bytes = 0;
    qint64 files = 0;
  };

  explicit DiskChart(QWidget* parent = nullptr);

  void setBlocks(std::vector<Block> blocks);
  const std::vector<Block>& blocks() const { return blocks_; }
  // Where block i stands (tests click there); empty before the first layout.
  QRect blockRect(size_t i) const;
  QSize minimumSizeHint() const override { return {120, 80}; }

signals:
  void blockClicked(const QString& key);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

private:
  void layoutBlocks();
  int blockAt(const QPoint& at) const;

  std::vector<Block> blocks_;
  std::vector<QRectF> rects_;
};

}  // namespace mrv
