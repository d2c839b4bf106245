/*
 * Builds the setup dialog, fills its controls from AppSettings each time it opens, and turns each
 * user change into a settings write and a signal for the owner. prepare is run before each
 * showing: it sets FillingSetupLists, which only the language handler checks, rebuilds the
 * language list, selects the values in effect and records them in opening_. Font, size and the
 * three result options write settings_ and emit at once. Ok records the current state and stores
 * the tray option. Cancel sets each control back to opening_ and reapplies whatever differs
 * through the same handlers.
 */
#include "settings/SetupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "settings/AppSettings.h"
#include "settings/BootForm.h"
#include "ui/FixedSize.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {
namespace {

QFrame* separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// "ignoring the case of the letters a to z" only.
bool sameAsciiCase(const QString& a, const QString& b) {
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    QChar x = a[i], y = b[i];
    if (x.unicode() < 128 && y.unicode() < 128) {
      if (x.toLower() != y.toLower())
        return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

}  // namespace

TSetupForm::TSetupForm(AppSettings& settings, std::vector<std::string> langFolders, QWidget* parent)
    : QDialog(parent), settings_(settings), langFolders_(std::move(langFolders)) {
  setObjectName(QStringLiteral("SetupForm"));
  // Stays on top, with a customized title bar holding only a close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  // The font it sets is its own too: a change shows in it at once.
  setAttribute(Qt::WA_WindowPropagation);
  auto* column = new QVBoxLayout(this);

  tntpnl4 = named(new QLabel(this), "tntpnl4");
  tntpnl4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  column->addWidget(tntpnl4);
  column->addWidget(separator(this));

  auto* lists = new QGridLayout;
  lblLanguage = named(new QLabel(this), "lblLanguage");
  lblFont = named(new QLabel(this), "lblFont");
  lblSize = named(new QLabel(this), "lblSize");
  nxCbbLanguage = named(new QComboBox(this), "nxCbbLanguage");
  nxCbbLanguage->setIconSize(QSize(16, 16));
  cbbFont = named(new QComboBox(this), "cbbFont");
  cbbFont->setMaxVisibleItems(16);
  // Every installed font family, read once when the dialog is built.
  cbbFont->addItems(QFontDatabase::families());
  nxCbbSizeFont = named(new QComboBox(this), "nxCbbSizeFont");
  // Sizes 6 to 20 points; 8 stays selected until prepare sets a stored size.
  for (int points = 6; points <= 20; ++points)
    nxCbbSizeFont->addItem(QString::number(points));
  nxCbbSizeFont->setCurrentText(QStringLiteral("8"));
  lists->addWidget(lblLanguage, 0, 0);
  lists->addWidget(lblFont, 0, 1);
  lists->addWidget(lblSize, 0, 2);
  lists->addWidget(nxCbbLanguage, 1, 0);
  lists->addWidget(cbbFont, 1, 1);
  lists->addWidget(nxCbbSizeFont, 1, 2);
  // The language and font lists share the width equally, and the size list gets a third of either.
  lists->setColumnStretch(0, 3);
  lists->setColumnStretch(1, 3);
  lists->setColumnStretch(2, 1);
  column->addLayout(lists);
  column->addWidget(separator(this));

  chk1 = named(new QCheckBox(this), "chk1");
  chkColorText = named(new QCheckBox(this), "chkColorText");
  chkIconsMRV = named(new QCheckBox(this), "chkIconsMRV");
  chkSearchWhileTyping = named(new QCheckBox(this), "chkSearchWhileTyping");
  for (QCheckBox* box : {chk1, chkColorText, chkIconsMRV, chkSearchWhileTyping})
    column->addWidget(box);
  column->addWidget(separator(this));

  auto* histories = new QHBoxLayout;
  btn3 = named(new QPushButton(this), "btn3");
  btn1 = named(new QPushButton(this), "btn1");
  histories->addWidget(btn3);
  histories->addWidget(btn1);
  column->addLayout(histories);
  column->addWidget(separator(this));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  TntButton1 = named(new QPushButton(this), "TntButton1");
  TntButton2 = named(new QPushButton(this), "TntButton2");
  buttons->addWidget(TntButton1);
  buttons->addWidget(TntButton2);
  column->addLayout(buttons);
  keepFixedSize(this, {448, 302});  // 279 and a check box's row

  // currentIndexChanged also fires for changes made by the program, which lets cancelClick reapply
  // opening values just by setting indices.
  connect(nxCbbLanguage, &QComboBox::currentIndexChanged, this, &TSetupForm::languageChanged);
  connect(cbbFont, &QComboBox::currentIndexChanged, this, &TSetupForm::fontChanged);
  connect(nxCbbSizeFont, &QComboBox::currentIndexChanged, this, &TSetupForm::sizeChanged);
  connect(chkColorText, &QCheckBox::clicked, this, &TSetupForm::colorTextClicked);
  connect(chkIconsMRV, &QCheckBox::clicked, this, &TSetupForm::iconsClicked);
  connect(chkSearchWhileTyping, &QCheckBox::clicked, this, &TSetupForm::typingClicked);
  connect(btn3, &QPushButton::clicked, this, &TSetupForm::searchHistoryCleared);
  connect(btn1, &QPushButton::clicked, this, &TSetupForm::contentHistoryCleared);
  connect(TntButton1, &QPushButton::clicked, this, &TSetupForm::okClick);
  connect(TntButton2, &QPushButton::clicked, this, &TSetupForm::cancelClick);
  retranslate();
}

void TSetupForm::retranslate() {
  setWindowTitle(qText(texts::SetupLabel));
  tntpnl4->setText(qText("00000000"_text));
  lblLanguage->setText(qText("03000000"_text));
  lblFont->setText(qText("03000010"_text));
  lblSize->setText(qText("03000020"_text));
  chk1->setText(qText("03000130"_text));
  chkColorText->setText(qText("03000220"_text));
  chkIconsMRV->setText(qText("03000210"_text));
  chkSearchWhileTyping->setText(qText("03000230"_text));
  btn3->setText(qText("03000310"_text));
  btn1->setText(qText("03000320"_text));
  TntButton1->setText(qText(texts::OkButton));
  TntButton2->setText(qText(texts::CancelButton));
}

void TSetupForm::prepare(const QString& windowFont) {
  FillingSetupLists = true;
  const AppSettings& st = settings_;
  // Clearing and refilling happen while FillingSetupLists is set, so languageChanged emits
  // nothing.
  nxCbbLanguage->clear();
  // The list shows the language in use: without a language file that is
  // the built-in English, shown as the English file that carries the same
  // texts. Only where there is no such file does the list start with the
  // entry that names none, so that choosing a language is a change.
  addLanguageEntries(nxCbbLanguage, langFolders_);
  const QString inUse = st.LanguageFile.empty() ? QStringLiteral("English.lng") : qs(st.LanguageFile);
  int inUseAt = -1;
  // Each entry is matched with ".lng" appended and ASCII case ignored, e.g. "english" plus ".lng"
  // matches "English.lng"; the first match is kept.
  for (int i = 0; i < nxCbbLanguage->count() && inUseAt < 0; ++i)
    if (sameAsciiCase(nxCbbLanguage->itemText(i) + QStringLiteral(".lng"), inUse))
      inUseAt = i;
  // With a language file set but not listed, inUseAt stays -1 and no prompt is added, so the list
  // shows no selection.
  noneEntry_ = st.LanguageFile.empty() && inUseAt < 0;
  if (noneEntry_)
    nxCbbLanguage->insertItem(0, style()->standardIcon(QStyle::SP_DirIcon), QStringLiteral("Select Your Language"));
  nxCbbLanguage->setCurrentIndex(noneEntry_ ? 0 : inUseAt);
  int at = -1;
  // The loop does not run when no font name is stored.
  for (int i = 0; i < cbbFont->count() && at < 0 && !st.FontName.empty(); ++i)
    if (sameAsciiCase(cbbFont->itemText(i), qs(st.FontName)))
      at = i;
  if (at >= 0) {
    cbbFont->setCurrentIndex(at);
  } else {
    // No font chosen, or one that is not installed: the list shows the one
    // the windows use instead, choosing nothing.
    const QSignalBlocker quiet(cbbFont);
    cbbFont->setCurrentIndex(cbbFont->findText(windowFont));
  }
  // If the stored size matches an entry, the change reaches sizeChanged, which writes the same
  // text back and emits fontChosen.
  if (!st.FontSize.empty())
    nxCbbSizeFont->setCurrentText(qs(st.FontSize));
  chk1->setChecked(st.MinimizeToTray);
  chkColorText->setChecked(st.ColoredLines);
  chkIconsMRV->setChecked(st.OriginalIcons);
  chkSearchWhileTyping->setChecked(st.SearchWhileTyping);
  // Recorded last, once every control shows the settings in effect.
  opening_ = current();
  FillingSetupLists = false;
}

void TSetupForm::languageChanged() {
  if (FillingSetupLists)
    return;
  const QString name = nxCbbLanguage->currentText();
  // The first entry names no file: choosing it changes nothing.
  if (name.isEmpty() || (noneEntry_ && nxCbbLanguage->currentIndex() == 0))
    return;
  emit languageChosen(name + QStringLiteral(".lng"));
  // retranslate runs after the signal, so with a direct connection it reads the texts the owner
  // has just switched to.
  retranslate();
}

void TSetupForm::fontChanged() {
  // Index -1 means no font is selected, and FontName keeps its value.
  if (cbbFont->currentIndex() < 0)
    return;
  settings_.FontName = fromQs(cbbFont->currentText());
  emit fontChosen();
}

void TSetupForm::sizeChanged() {
  // The current text is taken even when it is empty because nothing is selected.
  settings_.FontSize = fromQs(nxCbbSizeFont->currentText());
  emit fontChosen();
}

void TSetupForm::colorTextClicked() {
  settings_.ColoredLines = chkColorText->isChecked();
  // Each option handler writes the setting, then emits its new value; cancelClick calls them
  // directly to reapply old values.
  emit coloredLinesChosen(settings_.ColoredLines);
}

void TSetupForm::iconsClicked() {
  settings_.OriginalIcons = chkIconsMRV->isChecked();
  emit originalIconsChosen(settings_.OriginalIcons);
}

void TSetupForm::typingClicked() {
  settings_.SearchWhileTyping = chkSearchWhileTyping->isChecked();
  emit searchWhileTypingChosen(settings_.SearchWhileTyping);
}

TSetupForm::Opening TSetupForm::current() const {
  // The values follow Opening's member order: language, font, size, tray, colored, icons, typing.
  return {nxCbbLanguage->currentIndex(), cbbFont->currentIndex(),   nxCbbSizeFont->currentIndex(),
          chk1->isChecked(),             chkColorText->isChecked(), chkIconsMRV->isChecked(),
          chkSearchWhileTyping->isChecked()};
}

void TSetupForm::okClick() {
  // Ok makes the present state the new opening values; only the tray option is written here, since
  // the others were written when they changed.
  opening_ = current();
  settings_.MinimizeToTray = chk1->isChecked();
  accept();
}

void TSetupForm::cancelClick() {
  // Selecting an opening entry again applies it as a choice of the user's.
  if (nxCbbLanguage->currentIndex() != opening_.language)
    nxCbbLanguage->setCurrentIndex(opening_.language);
  if (cbbFont->currentIndex() != opening_.font)
    cbbFont->setCurrentIndex(opening_.font);
  if (nxCbbSizeFont->currentIndex() != opening_.size)
    nxCbbSizeFont->setCurrentIndex(opening_.size);
  // The tray option has no handler, so the box and the setting are both set directly.
  chk1->setChecked(opening_.tray);
  settings_.MinimizeToTray = opening_.tray;
  // setChecked does not emit clicked, so the handler is called by hand when the state had changed.
  if (chkColorText->isChecked() != opening_.colored) {
    chkColorText->setChecked(opening_.colored);
    colorTextClicked();
  }
  if (chkIconsMRV->isChecked() != opening_.icons) {
    chkIconsMRV->setChecked(opening_.icons);
    iconsClicked();
  }
  if (chkSearchWhileTyping->isChecked() != opening_.typing) {
    chkSearchWhileTyping->setChecked(opening_.typing);
    typingClicked();
  }
  reject();
}

}  // namespace mrv
