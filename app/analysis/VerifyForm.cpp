/*
 * Runs one disk check at a time on its own std::thread through verifyDisk and shows what it
 * reports. The thread touches no widget: each finding, progress step and the final result is
 * queued back to this dialog as a step tagged with the check's serial, and a step whose serial is
 * no longer current is dropped. Stop only raises stop_, which verifyDisk polls through its stop
 * callback. verify must join any earlier thread before starting a new one, and the destructor
 * joins as well, because the thread captures `this`.
 */
#include "analysis/VerifyForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

#include "analysis/DiskVerify.h"
#include "core/Format.h"
#include "results/FilePaths.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// Counts go through countText, which takes a double.
QString count(int64_t n) { return qs(countText(static_cast<double>(n))); }

// Unreadable, and any value the switch does not name, fall through to the last text.
TextId kindText(VerifyKind kind) {
  switch (kind) {
  case VerifyKind::Corrupted:
    return "10000430"_text;
  case VerifyKind::Edited:
    return "10000440"_text;
  case VerifyKind::Gone:
    return "10000450"_text;
  case VerifyKind::New:
    return "10000460"_text;
  case VerifyKind::Unreadable:
    break;
  }
  return "10000470"_text;
}

}  // namespace

VerifyForm::VerifyForm(const AppPaths& paths, QWidget* parent) : QDialog(parent), paths_(paths) {
  setObjectName(QStringLiteral("VerifyForm"));
  setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  lblVerifyProgress = named(new QLabel(this), "lblVerifyProgress");
  lstVerifyFindings = named(new QTableWidget(0, 2, this), "lstVerifyFindings");
  lstVerifyFindings->verticalHeader()->hide();
  lstVerifyFindings->horizontalHeader()->setStretchLastSection(true);
  lstVerifyFindings->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstVerifyFindings->setSelectionBehavior(QAbstractItemView::SelectRows);
  btnVerifyStop = named(new QPushButton(this), "btnVerifyStop");
  layout->addWidget(lblVerifyProgress);
  layout->addWidget(lstVerifyFindings, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnVerifyStop);
  layout->addLayout(buttons);
  resize(640, 360);
  // The thread sees this only at verifyDisk's next poll, so findings may still arrive after the
  // click; showResult disables the button.
  connect(btnVerifyStop, &QPushButton::clicked, this, [this] { stop_.store(true); });
  retranslate();
}

// Joining here keeps the thread from using paths_, stop_ or the queued steps after the members are
// gone.
VerifyForm::~VerifyForm() { stopAndWait(); }

void VerifyForm::retranslate() {
  lstVerifyFindings->setHorizontalHeaderLabels({qText("10000420"_text), QString()});
  btnVerifyStop->setText(qText("10000500"_text));
  // There is no title before the first verify call, while RealName is still empty.
  if (!database_.RealName.empty())
    setWindowTitle(qText("10000410"_text).arg(shownText(database_.NameDatabase)));
}

void VerifyForm::stopAndWait() {
  stop_.store(true);
  if (thread_.joinable())
    thread_.join();
}

void VerifyForm::verify(const DatabaseEntry& database) {
  // The join must come first: assigning a new thread to a std::thread that is still joinable
  // terminates the program.
  stopAndWait();
  stop_.store(false);
  // running() reports true from here until showResult sets this back.
  finished_ = false;
  database_ = database;
  lstVerifyFindings->setRowCount(0);
  lblVerifyProgress->clear();
  btnVerifyStop->setEnabled(true);
  retranslate();
  // The thread reads files only; every widget change is queued to this
  // dialog, and dropped by Qt if the dialog is gone (it joins first anyway).
  const quint64 serial = ++serial_;
  // Each step runs on the main thread and is compared there with serial_. Steps an earlier check
  // queued can still be waiting in the event queue after its thread was joined; the ++serial_
  // above makes them fail the check, so its rows never land in the new table.
  const auto post = [this, serial](std::function<void()> step) {
    QMetaObject::invokeMethod(
        this,
        [this, serial, step] {
          if (serial == serial_)
            step();
        },
        Qt::QueuedConnection);
  };
  // The database is copied into the thread, and post is captured by value. The callbacks take post
  // by reference, which holds because the copy lives as long as the thread's lambda.
  thread_ = std::thread([this, database, post] {
    // Each finding and progress value is copied into its queued step, so it outlives the
    // callback's argument.
    const VerifyResult result = verifyDisk(
        paths_, database, [this] { return stop_.load(); },
        [this, &post](const VerifyFinding& f) { post([this, f] { addFinding(f); }); },
        [this, &post](const VerifyProgress& p) { post([this, p] { showProgress(p); }); });
    // The result is posted also when the check was stopped; showResult tells the cases apart.
    post([this, result] { showResult(result); });
  });
}

void VerifyForm::addFinding(const VerifyFinding& finding) {
  const int row = lstVerifyFindings->rowCount();
  lstVerifyFindings->insertRow(row);
  lstVerifyFindings->setItem(row, 0, new QTableWidgetItem(qText(kindText(finding.kind))));
  QString path = shownText(finding.path);
  // The detail follows the path in brackets, e.g. "/a/b" with detail "x" shows as "/a/b (x)".
  if (!finding.detail.empty())
    path += QStringLiteral(" (") + QString::fromStdString(finding.detail) + QLatin1Char(')');
  lstVerifyFindings->setItem(row, 1, new QTableWidgetItem(path));
}

void VerifyForm::showProgress(const VerifyProgress& p) {
  lblVerifyProgress->setText(qText("10000480"_text)
                                 .arg(count(p.files), count(p.totalFiles), qs(sizeText(p.bytesRead)),
                                      qs(sizeText(p.totalBytes))));
}

void VerifyForm::showResult(const VerifyResult& r) {
  finished_ = true;
  btnVerifyStop->setEnabled(false);
  QString text;
  // An unreadable disk or missing fingerprints win over a stop, and a stop wins over the counts.
  if (!r.diskReadable || r.noFingerprints)
    text = qText("10000510"_text).arg(shownText(database_.NameDatabase), QString::fromStdString(r.problem));
  else if (r.stopped)
    text = qText("10000520"_text);
  else
    text = qText("10000490"_text)
               .arg(count(r.checked), count(r.corrupted), count(r.edited), count(r.gone), count(r.added));
  lblVerifyProgress->setText(text);
  // The same text is emitted that the label shows.
  emit verified(text);
}

}  // namespace mrv
