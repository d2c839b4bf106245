#pragma once
// The viewer's "RTF / UTF-8" view: an RTF file as rich text (paragraphs,
// bold, italic, underline, sizes, colours), any other file as UTF-8 text.
#include <QObject>

#include "results/RtfReader.h"
#include "results/viewer/ViewerMode.h"

class QTextEdit;

namespace mrv {

class RtfMode : public QObject, public ViewerMode {
  Q_OBJECT
public:
  explicit RtfMode(QWidget* parent);

  // The reader's document as a text document; sizes scaled by `scale`.
  static void fillDocument(QTextDocument& doc, const RtfDocument& rtf, double scale);

  QWidget* widget() override;
  bool open(const FsPath& path) override;
  void close() override;
  bool find(const QString& text, QTextDocument::FindFlags flags) override;
  void toStart() override;
  void setTextPoints(int points) override;

private:
  QTextEdit* rtfView = nullptr;
  FsPath path_;
  int points_ = 9;
};

}  // namespace mrv
