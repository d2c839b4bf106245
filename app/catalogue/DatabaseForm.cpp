/*
 * Builds the database fields dialog (title, include line, exclude list, schedule, start date and
 * time, and two option boxes) and reads it back as DatabaseSettings and DatabaseOptions. Ok runs
 * checkFields and then commit, and closes only if both succeed. A failing field gets a red border
 * and an "invalid" property, which go again when it is edited. The two free functions copy date
 * and time fields between QDateTime and DateTime through CivilTime.
 */
#include "catalogue/DatabaseForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "catalogue/CatalogueCheck.h"
#include "core/TextFile.h"
#include "indexing/WalkTarget.h"
#include "ui/Dialogs.h"
#include "ui/FixedSize.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

// Copies the date and time fields as the QDateTime holds them, milliseconds included; no time zone
// is applied here.
DateTime dateTimeFromQt(const QDateTime& value) {
  const QDate d = value.date();
  const QTime t = value.time();
  return dateTimeFromCivil(CivilTime{.year = d.year(), .month = d.month(), .day = d.day(), .hour = t.hour(),
                                     .minute = t.minute(), .second = t.second(), .millisecond = t.msec()});
}

QDateTime qtFromDateTime(DateTime value) {
  const CivilTime c = civilFromDateTime(value);
  return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second, c.millisecond));
}

DatabaseForm::DatabaseForm(const AppPaths& paths, Catalogue& catalogue, DatabaseChooser& chooser,
                           const char* name, QWidget* parent)
    : QDialog(parent), paths_(paths), catalogue_(catalogue), chooser_(chooser) {
  setObjectName(QLatin1String(name));
  // The dialog stays on top and is modal.
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setModal(true);
  // The font of the settings, from the window; the size follows it.
  setAttribute(Qt::WA_WindowPropagation);
  keepFixedSize(this);

  auto* grid = new QGridLayout(this);
  TntLabel1 = named(new QLabel(this), "TntLabel1");
  TntEdit1 = named(new QLineEdit(this), "TntEdit1");
  TntLabel2 = named(new QLabel(this), "TntLabel2");
  TntEdit2 = named(new QLineEdit(this), "TntEdit2");
  BitBttnInclude = named(new QToolButton(this), "BitBttnInclude");
  BitBttnInclude->setText(QStringLiteral("..."));
  TntLabel3 = named(new QLabel(this), "TntLabel3");
  TntMemo1 = named(new QPlainTextEdit(this), "TntMemo1");
  TntMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  TntMemo1->setFixedHeight(70);
  BitBttnExclude = named(new QToolButton(this), "BitBttnExclude");
  BitBttnExclude->setText(QStringLiteral("..."));
  TntCheckBox2 = named(new QCheckBox(this), "TntCheckBox2");
  TntLabel4 = named(new QLabel(this), "TntLabel4");
  TntEdit4 = named(new QLineEdit(this), "TntEdit4");
  TntEdit4->setMaximumWidth(60);
  // A whole-number box: letters, signs and points are not taken at all
  // (0, which cannot advance a schedule, is still refused on "Ok").
  TntEdit4->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), TntEdit4));
  nxCbbTime = named(new QComboBox(this), "nxCbbTime");
  // Four empty items are filled by retranslate; their index order (minute, hour, day, month) is
  // what settings stores as timeEvery.
  nxCbbTime->addItems({QString(), QString(), QString(), QString()});
  TntLabel5 = named(new QLabel(this), "TntLabel5");
  TntDateTimePicker1 = named(new QDateTimeEdit(this), "TntDateTimePicker1");
  TntDateTimePicker1->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
  TntDateTimePicker1->setCalendarPopup(true);
  TntDateTimePicker2 = named(new QDateTimeEdit(this), "TntDateTimePicker2");
  TntDateTimePicker2->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  chkFingerprints = named(new QCheckBox(this), "chkFingerprints");
  chkIndexWhenPlugged = named(new QCheckBox(this), "chkIndexWhenPlugged");
  TntButton3 = named(new QPushButton(this), "TntButton3");
  TntButton3->setDefault(true);
  TntButton4 = named(new QPushButton(this), "TntButton4");

  grid->addWidget(TntLabel1, 0, 0, 1, 3);
  grid->addWidget(TntEdit1, 1, 0, 1, 3);
  grid->addWidget(TntLabel2, 2, 0, 1, 3);
  grid->addWidget(TntEdit2, 3, 0, 1, 2);
  grid->addWidget(BitBttnInclude, 3, 2);
  grid->addWidget(TntLabel3, 4, 0, 1, 3);
  grid->addWidget(TntMemo1, 5, 0, 1, 2);
  grid->addWidget(BitBttnExclude, 5, 2, Qt::AlignTop);
  grid->addWidget(TntCheckBox2, 6, 0, 1, 3);
  auto* schedule = new QHBoxLayout;
  schedule->addWidget(TntLabel4);
  schedule->addWidget(TntEdit4);
  schedule->addWidget(nxCbbTime);
  schedule->addSpacing(12);
  schedule->addWidget(TntLabel5);
  schedule->addWidget(TntDateTimePicker1);
  schedule->addWidget(TntDateTimePicker2);
  schedule->addStretch();
  grid->addLayout(schedule, 7, 0, 1, 3);
  grid->addWidget(chkFingerprints, 8, 0, 1, 3);
  grid->addWidget(chkIndexWhenPlugged, 9, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(TntButton3);
  buttons->addWidget(TntButton4);
  grid->addLayout(buttons, 10, 0, 1, 3);
  grid->setColumnMinimumWidth(0, 380);

  connect(TntButton4, &QPushButton::clicked, this, &QDialog::reject);
  // A failed check or commit leaves the dialog open with what was typed.
  connect(TntButton3, &QPushButton::clicked, this, [this] {
    if (checkFields() && commit())
      accept();
  });
  connect(BitBttnInclude, &QToolButton::clicked, this, [this] {
    const QString folder = chooseFolder();
    if (!folder.isEmpty())
      includeChosen(folder);
  });
  connect(BitBttnExclude, &QToolButton::clicked, this, [this] {
    const QString folder = chooseFolder();
    if (folder.isEmpty())
      return;
    QString text = TntMemo1->toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
      text += QLatin1Char('\n');
    // Each chosen folder goes on its own line ending in ";", e.g. "/a/;" then "/b/" gives
    // "/a/;\n/b/;".
    TntMemo1->setPlainText(text + folder + QLatin1Char(';'));
  });
  // A mark goes when its field is edited again.
  for (QLineEdit* field : {TntEdit1, TntEdit2, TntEdit4})
    connect(field, &QLineEdit::textEdited, this, [field] { markInvalid(field, false); });
  retranslate();
}

void DatabaseForm::retranslate() {
  TntLabel1->setText(qText("04000010"_text));
  TntLabel2->setText(qText("04000020"_text));
  TntLabel3->setText(qText("04000030"_text));
  TntCheckBox2->setText(qText("04000050"_text));
  TntLabel4->setText(qText("04000060"_text));
  nxCbbTime->setItemText(0, qText(texts::UnitMinute));
  nxCbbTime->setItemText(1, qText(texts::UnitHour));
  nxCbbTime->setItemText(2, qText(texts::UnitDay));
  nxCbbTime->setItemText(3, qText(texts::UnitMonth));
  TntLabel5->setText(qText("04000110"_text));
  chkFingerprints->setText(qText("04000120"_text));
  chkIndexWhenPlugged->setText(qText("04000130"_text));
  TntButton3->setText(qText(texts::OkButton));
  TntButton4->setText(qText(texts::CancelButton));
}

QString DatabaseForm::chooseFolder() {
  QString folder = Dialogs::chooseFolder(this, QString(), QString());
  // Folders in the lists end with "/" like the roots do, so "/" itself and
  // "/home/" read alike.
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return folder;
}

// Folders are appended on the one line, e.g. "/a/;" then "/b/" gives "/a/;/b/;".
void DatabaseForm::includeChosen(const QString& folder) { TntEdit2->setText(TntEdit2->text() + folder + ';'); }

DatabaseSettings DatabaseForm::settings() const {
  DatabaseSettings s;
  s.title = fromQs(TntEdit1->text());
  // Folders are stored absolute ("~" is the home folder): a relative one
  // would resolve against whatever folder a later run starts in.
  const Text current = fromQs(QDir::currentPath());
  const Text home = fromQs(QDir::homePath());
  s.include = absoluteFolderList(fromQs(TntEdit2->text()), current, home);
  // The exclude lines are joined without separator: each already ends with ";".
  s.exclude = absoluteFolderList(
      fromQs(TntMemo1->toPlainText().remove(QLatin1Char('\n')).remove(QLatin1Char('\r'))), current, home);
  s.scheduled = TntCheckBox2->isChecked();
  s.every = fromQs(TntEdit4->text());
  s.timeEvery = nxCbbTime->currentIndex();
  s.startDate = dateTimeFromQt(TntDateTimePicker1->dateTime());
  s.startTime = dateTimeFromQt(TntDateTimePicker2->dateTime());
  return s;
}

// Fields of `kept` other than these two are returned unchanged.
DatabaseOptions DatabaseForm::options(DatabaseOptions kept) const {
  kept.fingerprints = chkFingerprints->isChecked();
  kept.indexWhenPlugged = chkIndexWhenPlugged->isChecked();
  return kept;
}

void DatabaseForm::setOptions(const DatabaseOptions& options) {
  chkFingerprints->setChecked(options.fingerprints);
  chkIndexWhenPlugged->setChecked(options.indexWhenPlugged);
}

bool DatabaseForm::writeOptions(TextView realName, const DatabaseOptions& options) {
  // Nothing to keep for a new database with both options off.
  const std::string path = databaseOptionsPath(paths_, realName);
  // A file that already exists is written even with both options off, so the old values do not
  // stay behind.
  if (options == DatabaseOptions{} && !fileExists(path))
    return true;
  // A failed write is shown and reported as false.
  const Status s = writeDatabaseOptions(paths_, realName, options);
  if (!s.ok()) {
    Dialogs::showError(this, QString::fromStdString(s.message()));
    return false;
  }
  return true;
}

bool DatabaseForm::checkFields() {
  // A title and an include folder are needed; the empty one is marked.
  const DatabaseSettings s = settings();
  // Blanks alone count as empty.
  const bool noTitle = trimmed(s.title).empty(), noInclude = trimmed(s.include).empty();
  markInvalid(TntEdit1, noTitle);
  markInvalid(TntEdit2, noInclude);
  if (noTitle || noInclude) {
    (noTitle ? TntEdit1 : TntEdit2)->setFocus();
    return false;
  }
  int32_t every = 0;
  // The interval is checked only once the title and include are present.
  if (!checkDatabaseSettings(s, every).ok()) {
    // Nothing is written with an interval that is no whole number: the row
    // and the file would disagree, and a 0 interval cannot advance.
    markEveryInvalid(true);
    TntEdit4->setFocus();
    return false;
  }
  // This last step may show an error or a warning of its own.
  return catalogueReadyForWriting(this, paths_, catalogue_);
}

void DatabaseForm::markInvalid(QLineEdit* field, bool invalid) {
  // The property lets markedInvalid read the mark back; clearing it also clears the style sheet.
  field->setProperty("invalid", invalid);
  field->setStyleSheet(invalid ? QStringLiteral("QLineEdit { border: 2px solid #d00000; }") : QString());
}

void DatabaseForm::markEveryInvalid(bool invalid) { markInvalid(TntEdit4, invalid); }

void DatabaseForm::clearMarks() {
  for (QLineEdit* field : {TntEdit1, TntEdit2, TntEdit4})
    markInvalid(field, false);
}

bool DatabaseForm::markedInvalid(const QLineEdit* field) { return field->property("invalid").toBool(); }

bool DatabaseForm::everyMarkedInvalid() const { return markedInvalid(TntEdit4); }

void DatabaseForm::setPickers(DateTime startDate, DateTime startTime) {
  // The date and time come from two separate values, one per picker.
  TntDateTimePicker1->setDateTime(qtFromDateTime(startDate));
  TntDateTimePicker2->setDateTime(qtFromDateTime(startTime));
}

}  // namespace mrv
