/*
 * Builds the modal welcome dialog: a drive icon beside title, version and platform lines, two text
 * lines between sunken rules, and a language list beside Yes and No buttons. The constructor lays
 * out the widgets. It wires the buttons to WelcomeAccepted and then accept or reject, and wires
 * the list to the changeLanguage callback. retranslate fills the three language-dependent labels;
 * the constructor runs it once, and the list handler does not run it again. fillLanguages rebuilds
 * the list below its fixed first entry through addLanguageEntries, which the setup dialog uses as
 * well.
 */
#include "settings/BootForm.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "settings/LanguageFile.h"
#include "ui/FixedSize.h"
#include "ui/ProgramVersion.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
// A named horizontal sunken rule that separates the dialog's bands.
QFrame* sunkenLine(QWidget* parent, const char* name) {
  auto* line = new QFrame(parent);
  line->setObjectName(QLatin1String(name));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}
// Makes a named label with its own font; bold defaults to off, so of the labels here only lbl5 is
// bold.
QLabel* label(QWidget* parent, const char* name, const QString& family, int points, bool bold = false) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  QFont f(family, points);
  f.setBold(bold);
  l->setFont(f);
  return l;
}
}  // namespace

TBootForm::TBootForm(std::vector<std::string> langFolders, std::function<void(const Text&)> changeLanguage,
                     QWidget* parent)
    : QDialog(parent), langFolders_(std::move(langFolders)), changeLanguage_(std::move(changeLanguage)) {
  setObjectName(QStringLiteral("BootForm"));
  // Fixed-size hint with only a close box: there are no minimize or maximize buttons.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QString());
  setModal(true);
  setFont(QFont(QStringLiteral("Arial"), 8));
  // Its texts are a language's: the design size, or more when they need it.
  keepFixedSize(this, {397, 171});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->setSpacing(4);
  auto* head = new QHBoxLayout;
  img1 = new QLabel(this);
  img1->setObjectName(QStringLiteral("img1"));
  // The picture is the style's hard-drive icon drawn at 48 by 48 pixels, not an image file.
  img1->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(48, 48));
  head->addWidget(img1);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  lbl5 = label(this, "lbl5", QStringLiteral("Arial"), 12, true);
  lbl4 = label(this, "lbl4", QStringLiteral("Tahoma"), 8);
  lbl4->setText(QStringLiteral("Version ") + programVersion());
  lbl3 = label(this, "lbl3", QStringLiteral("Tahoma"), 8);
  lbl3->setText(QStringLiteral("Free program for Linux"));
  titles->addWidget(lbl5);
  titles->addWidget(lbl4);
  titles->addWidget(lbl3);
  // A stretch of 1 lets the title column take the width left beside the icon.
  head->addLayout(titles, 1);
  layout->addLayout(head);
  layout->addWidget(sunkenLine(this, "tntpnl2"));
  lbl1 = label(this, "lbl1", QStringLiteral("Arial"), 9);
  lbl2 = label(this, "lbl2", QStringLiteral("Arial"), 9);
  layout->addWidget(lbl1);
  layout->addWidget(lbl2);
  layout->addWidget(sunkenLine(this, "tntpnl3"));
  auto* bottom = new QHBoxLayout;
  CbbLang = new QComboBox(this);
  CbbLang->setObjectName(QStringLiteral("CbbLang"));
  // Entry 0 is a prompt, not a language: fillLanguages keeps it and the activation handler ignores
  // it.
  CbbLang->addItem(style()->standardIcon(QStyle::SP_DirIcon), QStringLiteral("Select Your Language"));
  CbbLang->setMinimumWidth(170);
  bottom->addWidget(CbbLang);
  bottom->addStretch();
  btn1 = new QPushButton(QStringLiteral("Yes"), this);
  btn1->setObjectName(QStringLiteral("btn1"));
  btn2 = new QPushButton(QStringLiteral("No"), this);
  btn2->setObjectName(QStringLiteral("btn2"));
  bottom->addWidget(btn1);
  bottom->addWidget(btn2);
  layout->addLayout(bottom);

  // WelcomeAccepted is set before accept or reject, so it is ready once exec returns; closing
  // through the window's close box runs neither lambda and leaves it as it was.
  connect(btn1, &QPushButton::clicked, this, [this] {
    WelcomeAccepted = true;
    accept();
  });
  connect(btn2, &QPushButton::clicked, this, [this] {
    WelcomeAccepted = false;
    reject();
  });
  // activated fires only on a user's choice, not on setCurrentIndex, so refilling the list never
  // changes the language. The item text plus ".lng" is the file name passed on, e.g. "Deutsch"
  // becomes "Deutsch.lng"; index 0 or -1 passes nothing.
  connect(CbbLang, &QComboBox::activated, this, [this](int index) {
    if (index <= 0)
      return;
    changeLanguage_(fromQs(CbbLang->itemText(index)) + u".lng");
  });
  retranslate();
}

void TBootForm::retranslate() {
  lbl5->setText(qText("09000000"_text));
  lbl1->setText(qText("09000010"_text));
  lbl2->setText(qText("09000020"_text));
}

// Appends after whatever the list already holds, so callers decide beforehand which entries stay.
void addLanguageEntries(QComboBox* list, const std::vector<std::string>& langFolders) {
  // In alphabetical order, as the user reads the names.
  std::vector<LanguageInfo> languages = listLanguages(langFolders);
  // Sorted by the locale's collation of the names; stable_sort keeps the listing order for names
  // that compare equal.
  std::stable_sort(languages.begin(), languages.end(), [](const LanguageInfo& a, const LanguageInfo& b) {
    return QString::localeAwareCompare(qs(a.name), qs(b.name)) < 0;
  });
  for (const LanguageInfo& language : languages) {
    // An empty flag path gives a null icon, so that entry shows its name only.
    const QIcon flag = language.flagPath.empty() ? QIcon() : QIcon(QString::fromStdString(language.flagPath));
    list->addItem(flag, qs(language.name));
  }
}

void TBootForm::fillLanguages() {
  // Each opening lists the languages once, after "Select Your Language",
  // as they are now (a file may have come or gone since the last).
  while (CbbLang->count() > 1)
    CbbLang->removeItem(CbbLang->count() - 1);
  // Back to the prompt, so the language picked the last time is not shown as chosen.
  CbbLang->setCurrentIndex(0);
  addLanguageEntries(CbbLang, langFolders_);
}

}  // namespace mrv
