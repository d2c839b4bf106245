#pragma once
// The viewer's "Internet / Office" view: a web page (HTML, drawn from the
// local file alone: nothing is fetched from the network), the pages of a
// PDF, or the text of an office document (odt, docx). Other files it does
// not show.
#include <QObject>
#include <memory>

#include "results/viewer/ViewerMode.h"

class QFile;
class QPdfDocument;
class QPdfView;
class QStackedWidget;
class QTextBrowser;

namespace mrv {

class WebMode : public QObject, public ViewerMode {
  Q_OBJECT
public:
  enum class Kind { None, Html, Pdf, Office };
  explicit WebMode(QWidget* parent);
  ~WebMode() override;

  // What the file is to this mode, by its name and first bytes.
  static Kind kindOf(const FsPath& path, const QByteArray& head);

  QWidget* widget() override;
  bool open(const FsPath& path) override;
  void close() override;
  bool find(const QString& text, QTextDocument::FindFlags flags) override;
  void toStart() override;
  void setTextPoints(int points) override;

  // What is on show (for the owner and tests).
  Kind shownKind() const { return shown_; }
  QPdfDocument* pdf() const { return pdf_; }
  QTextBrowser* browser() const { return webView; }

private:
  bool openHtml(const FsPath& path);
  bool openPdf(const FsPath& path);
  bool openOffice(const FsPath& path);

  QStackedWidget* pages_ = nullptr;
  QTextBrowser* webView = nullptr;
  QPdfView* pdfView = nullptr;
  QPdfDocument* pdf_ = nullptr;
  std::unique_ptr<QFile> pdfFile_;  // read by the document while it is shown
  Kind shown_ = Kind::None;
  int points_ = 9;
};

}  // namespace mrv
