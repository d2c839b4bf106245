/*
 * Builds a fixed-size, always-on-top about dialog: a framed panel with a left column of icon,
 * name, version, thanks and link labels, and a right column holding read-only, centred credits.
 * The link is a plain QLabel made clickable by the dialog's own event filter, which turns a mouse
 * release on it into lbl3Click. lbl3Click asks linkTarget for a destination among
 * documentationCandidates and, on an empty result, calls the callback given to setShowHelp, doing
 * nothing if none was given. The heading's font is derived from the dialog's font at construction
 * and again on every font change.
 */
#include "ui/AboutForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/Dialogs.h"
#include "ui/FixedSize.h"
#include "ui/Named.h"
#include "ui/ProgramVersion.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// The product's web page. It has none yet: the link then opens the
// documentation. A real address here is shown and opened instead.
constexpr const char* kProductAddress = "";

// The libraries the program is made with, and their licences.
constexpr const char* kCredits =
    "Morvane is made with:\n\n"
    "Qt 6 (Widgets, PDF, Multimedia, D-Bus)\nThe Qt Company, LGPL-3.0\n\n"
    "PDFium, within Qt PDF\nBSD-3-Clause\n\n"
    "FFmpeg, through Qt Multimedia\nLGPL-2.1 or later (GPL-2.0 or later as some systems build it)\n\n"
    "ICU, International Components for Unicode\nUnicode License v3\n\n"
    "libzip\nBSD-3-Clause\n\n"
    "zlib\nzlib License\n\n"
    "Intel ISA-L (where installed)\nBSD-3-Clause\n\n"
    "Thanks to everyone who wrote, tested and translated them.";

// Makes a label owned by parent, named through named(), with its text centred both ways.
QLabel* centred(QWidget* parent, const char* name, const QString& text) {
  auto* l = named(new QLabel(text, parent), name);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutForm"));
  // With CustomizeWindowHint only the listed title and close hints are shown, so the window gets
  // no minimise or maximise button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  // Lets the top-level dialog take font, palette and locale from its parent window, which
  // followFont then builds on.
  setAttribute(Qt::WA_WindowPropagation);
  keepFixedSize(this, {350, 152});

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(5, 5, 5, 5);
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::StyledPanel);
  bevel->setFrameShadow(QFrame::Raised);
  outer->addWidget(bevel);
  auto* columns = new QHBoxLayout(bevel);
  columns->setContentsMargins(6, 6, 6, 6);

  auto* left = new QVBoxLayout;
  auto* top = new QHBoxLayout;
  img1 = named(new QLabel(bevel), "img1");
  // Falls back from the theme icon to the application's window icon, and from a null one of those
  // to the style's computer icon, so the 48×48 slot is never empty.
  QIcon icon = QIcon::fromTheme(QStringLiteral("morvane"), QApplication::windowIcon());
  if (icon.isNull())
    icon = style()->standardIcon(QStyle::SP_ComputerIcon);
  img1->setPixmap(icon.pixmap(48, 48));
  img1->setFixedSize(48, 48);
  top->addWidget(img1, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  tntpnl2 = named(new QLabel(QStringLiteral("Morvane"), bevel), "tntpnl2");
  // Must follow the creation of tntpnl2, which it sets the font of; changeEvent guards against
  // font changes that arrive before this.
  followFont();
  // The product's version, as the welcome dialog, the package and
  // `mrv --version` name it.
  tntpnl4 = named(new QLabel(QStringLiteral("Version ") + programVersion(), bevel), "tntpnl4");
  tntpnl5 = named(new QLabel(QStringLiteral("Free program for Linux"), bevel), "tntpnl5");
  names->addWidget(tntpnl2);
  names->addWidget(tntpnl4);
  names->addWidget(tntpnl5);
  top->addLayout(names, 1);
  left->addLayout(top);
  auto* tntpnl6 = named(new QFrame(bevel), "tntpnl6");
  tntpnl6->setFrameShape(QFrame::HLine);
  tntpnl6->setFrameShadow(QFrame::Sunken);
  left->addWidget(tntpnl6);
  lbl1 = centred(bevel, "lbl1", QStringLiteral("Morvane is free for you"));
  lbl2 = centred(bevel, "lbl2", QStringLiteral("Reports and improvements are welcome"));
  // Only the first character is tested: any non-empty address is shown as the link's text,
  // otherwise the word "Documentation".
  const bool hasAddress = *kProductAddress != '\0';
  lbl3 = centred(bevel, "lbl3", hasAddress ? QString::fromUtf8(kProductAddress) : QStringLiteral("Documentation"));
  // Underlined, and otherwise the window's font, whichever it is.
  QFont link;
  link.setUnderline(true);
  lbl3->setFont(link);
  QPalette blue = lbl3->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  lbl3->setPalette(blue);
  lbl3->setCursor(Qt::PointingHandCursor);
  // The dialog watches the label's events; eventFilter turns a release on it into a click.
  lbl3->installEventFilter(this);
  left->addWidget(lbl1);
  left->addWidget(lbl2);
  left->addWidget(lbl3);
  left->addStretch();
  columns->addLayout(left, 3);

  mmo1 = named(new QTextEdit(bevel), "mmo1");
  mmo1->setReadOnly(true);
  mmo1->setFrameShape(QFrame::NoFrame);
  mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mmo1->setPlainText(QString::fromUtf8(kCredits));
  // Every line centred.
  QTextCursor all(mmo1->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat centre;
  centre.setAlignment(Qt::AlignHCenter);
  all.mergeBlockFormat(centre);
  // A fresh cursor at the document's start clears the selection made above, so the credits open at
  // the top with nothing highlighted.
  mmo1->setTextCursor(QTextCursor(mmo1->document()));
  columns->addWidget(mmo1, 2);
  retranslate();
}

void TAboutForm::retranslate() { setWindowTitle(qText("01000820"_text)); }

// Order matters: linkTarget takes the first that exists. The relative ".." paths are joined to the
// program's folder as they are and cleaned only by linkTarget.
QStringList TAboutForm::documentationCandidates() {
  const QString program = QCoreApplication::applicationDirPath();
  return {program + QStringLiteral("/README.md"), program + QStringLiteral("/../README.md"),
          program + QStringLiteral("/../share/doc/morvane/README.md"),
          QStringLiteral("/usr/share/doc/morvane/README.md")};
}

QString TAboutForm::linkTarget(const QStringList& candidates) {
  if (*kProductAddress != '\0')
    return QString::fromUtf8(kProductAddress);
  for (const QString& file : candidates)
    if (QFileInfo(file).isFile())
      return QUrl::fromLocalFile(QDir::cleanPath(file)).toString();
  return {};
}

// A found target is opened without a failure callback, so the Help window is shown only when there
// is no target at all, not when opening fails.
void TAboutForm::lbl3Click() {
  const QString target = linkTarget(documentationCandidates());
  if (!target.isEmpty()) {
    Dialogs::openUrl(QUrl(target), this);
    return;
  }
  if (showHelp_)
    showHelp_();
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  // Only the release fires the click; returning true keeps it from the label, while presses pass
  // on unchanged.
  if (watched == lbl3 && event->type() == QEvent::MouseButtonRelease) {
    lbl3Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutForm::followFont() {
  // The name half as large again as the window's font (12 points beside
  // the design's 8), bold, at any size the setup gives the windows.
  QFont heading = font();
  heading.setBold(true);
  // A font sized in pixels reports a point size of -1; it is then made only bold. At 10 points the
  // heading becomes 15.
  if (font().pointSizeF() > 0)
    heading.setPointSizeF(font().pointSizeF() * 1.5);
  tntpnl2->setFont(heading);
}

void TAboutForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The null check covers font changes delivered while the constructor runs, before tntpnl2
  // exists.
  if (event->type() == QEvent::FontChange && tntpnl2)
    followFont();
}

}  // namespace mrv
