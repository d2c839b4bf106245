#include "results/viewer/WebMode.h"

#include <QFile>
#include <QPdfDocument>
#include <QPdfView>
#include <QStackedWidget>
#include <QStringConverter>
#include <QTextBrowser>
#include <QUrl>

#include "results/OfficeText.h"
#include "results/viewer/TextFind.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

constexpr qint64 kMaxHtmlBytes = 8 << 20;
constexpr qint64 kMaxResourceBytes = 32 << 20;  // a picture or style sheet of the page
constexpr int kPlainPoints = 9;

// A browser that draws a page from local files only: pictures and style
// sheets of the page's folder show, nothing is asked of the network, and a
// link does not lead away from the file.
class LocalBrowser : public QTextBrowser {
public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int, const QUrl& name) override {
    // What is refused is an empty resource, not none: for none the document
    // would open the file itself.
    const QVariant refused = QByteArray("");
    const QUrl url = document()->baseUrl().resolved(name);
    if (!url.isLocalFile())
      return refused;
    // By the path's bytes, a regular file of a sane size only: a page may
    // name /dev/zero or a named pipe.
    const FsPath path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const std::unique_ptr<QFile> file = openForReading(path);
    if (!file || file->size() > kMaxResourceBytes)
      return refused;
    return file->readAll();
  }
};

QString lowerSuffix(const FsPath& path) {
  const int dot = path.lastIndexOf('.');
  const int slash = path.lastIndexOf('/');
  return dot > slash ? QString::fromLatin1(path.mid(dot + 1)).toLower() : QString();
}

}  // namespace

WebMode::WebMode(QWidget* parent) : QObject(parent) {
  pages_ = named(new QStackedWidget(parent), "webPages");
  auto* browser = new LocalBrowser(pages_);
  webView = named<QTextBrowser>(browser, "webView");
  webView->setOpenLinks(false);
  webView->setOpenExternalLinks(false);
  pdfView = named(new QPdfView(pages_), "pdfView");
  pdf_ = new QPdfDocument(this);
  pdfView->setDocument(pdf_);
  pdfView->setPageMode(QPdfView::PageMode::MultiPage);
  pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  pages_->addWidget(webView);
  pages_->addWidget(pdfView);
}

WebMode::~WebMode() { pdf_->close(); }

WebMode::Kind WebMode::kindOf(const FsPath& path, const QByteArray& head) {
  if (head.startsWith("%PDF-"))
    return Kind::Pdf;
  const QString suffix = lowerSuffix(path);
  if (suffix == u"pdf")
    return Kind::Pdf;
  if (officeKindOf(std::string_view(path.constData(), static_cast<size_t>(path.size()))) != OfficeKind::None)
    return Kind::Office;
  for (const char* s : {"htm", "html", "xhtml", "shtml"})
    if (suffix == QLatin1String(s))
      return Kind::Html;
  const QByteArray start = head.left(512).trimmed().toLower();
  if (start.startsWith("<!doctype html") || start.startsWith("<html"))
    return Kind::Html;
  return Kind::None;
}

QWidget* WebMode::widget() { return pages_; }

bool WebMode::open(const FsPath& path) {
  close();
  QByteArray head;
  if (const std::unique_ptr<QFile> f = openForReading(path))
    head = f->read(512);
  bool ok = false;
  switch (kindOf(path, head)) {
    case Kind::Html: ok = openHtml(path); break;
    case Kind::Pdf: ok = openPdf(path); break;
    case Kind::Office: ok = openOffice(path); break;
    case Kind::None: break;
  }
  if (!ok)
    close();
  return ok;
}

bool WebMode::openHtml(const FsPath& path) {
  const std::unique_ptr<QFile> f = openForReading(path);
  if (!f)
    return false;
  const QByteArray bytes = f->read(kMaxHtmlBytes);
  // The page's own charset, else UTF-8.
  QStringDecoder decode(QStringConverter::encodingForHtml(bytes).value_or(QStringConverter::Utf8));
  const QString html = decode(bytes);
  const int slash = path.lastIndexOf('/');
  webView->document()->setBaseUrl(fileUrl(path.left(slash + 1)));
  webView->setHtml(html);
  pages_->setCurrentWidget(webView);
  shown_ = Kind::Html;
  toStart();
  return true;
}

bool WebMode::openPdf(const FsPath& path) {
  pdfFile_ = openForReading(path);
  if (!pdfFile_)
    return false;
  pdf_->load(pdfFile_.get());
  if (pdf_->status() == QPdfDocument::Status::Error) {
    pdfFile_.reset();
    return false;
  }
  pdfView->setZoomFactor(static_cast<double>(points_) / kPlainPoints);
  pages_->setCurrentWidget(pdfView);
  shown_ = Kind::Pdf;
  return true;
}

bool WebMode::openOffice(const FsPath& path) {
  Text text;
  const Status s = readOfficeText(path.toStdString(), officeKindOf(path.toStdString()), text);
  if (!s.ok())
    return false;
  webView->document()->setBaseUrl(QUrl());
  // Plain text, without the format a page shown before left at the cursor.
  webView->setCurrentCharFormat(QTextCharFormat());
  webView->setPlainText(qs(text));
  pages_->setCurrentWidget(webView);
  shown_ = Kind::Office;
  toStart();
  return true;
}

void WebMode::close() {
  shown_ = Kind::None;
  webView->clear();
  pdf_->close();
  pdfFile_.reset();
}

bool WebMode::find(const QString& text, QTextDocument::FindFlags flags) {
  return shown_ == Kind::Html || shown_ == Kind::Office ? findInView(webView, text, flags) : false;
}

void WebMode::toStart() { toStartOf(webView); }

void WebMode::setTextPoints(int points) {
  points_ = points;
  QFont f = webView->font();
  f.setPointSize(points);
  webView->setFont(f);
  pdfView->setZoomMode(QPdfView::ZoomMode::Custom);
  pdfView->setZoomFactor(static_cast<double>(points) / kPlainPoints);
}

}  // namespace mrv
