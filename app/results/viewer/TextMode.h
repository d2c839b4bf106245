#pragma once
// The viewer's text views: text in a code page, bytes, hexadecimal, UTF-16
// and UTF-8. Its menu "Text" holds the word wrap, the six encodings of
// old Windows files and the longer list of every code page it reads.
#include <QByteArray>
#include <QObject>

#include "results/PreviewText.h"
#include "results/viewer/ViewerMode.h"

class QAction;
class QActionGroup;
class QPlainTextEdit;

namespace mrv {

class TextMode : public QObject, public ViewerMode {
  Q_OBJECT
public:
  enum class Kind { Text, Binary, Hex, Unicode, Utf8 };

  explicit TextMode(QWidget* parent);

  // How the next file opens.
  void setKind(Kind kind) { kind_ = kind; }
  Kind kind() const { return kind_; }
  // The code page of the Text kind, by its ICU name.
  void setCodePage(const QByteArray& name);
  const QByteArray& codePage() const { return codePage_; }

  QWidget* widget() override;
  bool open(const FsPath& path) override;
  void close() override;
  bool find(const QString& text, QTextDocument::FindFlags flags) override;
  void toStart() override;
  void setTextPoints(int points) override;
  QMenu* menu() override { return ext1; }
  void retranslate() override;

  // Shows the list of every code page at the mouse and reads the file
  // again in the one chosen.
  void showEncodingsMenu();

signals:
  // The code page changed: a file on show is read again by the owner.
  void codePageChanged();

private:
  void buildMenu(QWidget* parent);
  void checkEncodingItem();

  QPlainTextEdit* textView = nullptr;
  QMenu* ext1 = nullptr;  // "Text"
  QAction* WordWarp1 = nullptr;
  QMenu* Encoding1 = nullptr;
  QAction* EncodingsMenu1 = nullptr;
  QActionGroup* encodings_ = nullptr;
  QMenu* allEncodings_ = nullptr;
  Kind kind_ = Kind::Text;
  QByteArray codePage_;
};

}  // namespace mrv
