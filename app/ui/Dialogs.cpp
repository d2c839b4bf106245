/*
 * Puts modal dialogs, message boxes, file and folder choosers and URL opening behind Dialogs
 * statics, each of which first consults a process-wide TestAnswers store that tests fill. Queued
 * answers are used first in, first out, before any standing answer; with neither, the real Qt
 * dialog runs. resetAnswers empties the store again. openUrl reports failure later, from the
 * xdg-open exit status when that launcher is found.
 */
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <deque>

#include "ui/UiText.h"

namespace mrv {

namespace {

// The answers of one kind of chooser, given by a test.
struct NameAnswers {
  // Each queued answer is used once, before the standing function is asked.
  std::deque<QString> next;
  std::function<QString()> standing;

  // Returns false with answer untouched when there is neither, so the caller shows the real
  // chooser.
  bool take(QString& answer) {
    if (!next.empty()) {
      answer = next.front();
      next.pop_front();
      return true;
    }
    if (standing) {
      answer = standing();
      return true;
    }
    return false;
  }
};

struct TestAnswers {
  std::deque<Dialogs::DialogAnswer> nextDialog;
  Dialogs::DialogAnswer standingDialog;
  NameAnswers fileNames, folders;
  std::function<void(const QString&)> messages;
  std::function<void(const QUrl&)> urls;
  bool urlsOpen = true;
};

// Function-local static, created on first use and shared by every call.
TestAnswers& answers() {
  static TestAnswers a;
  return a;
}

void showMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  // A recorder replaces the message box entirely; ask is not recorded here but goes through exec.
  if (answers().messages) {
    answers().messages(text);
    return;
  }
  QMessageBox box(icon, qText(texts::ProgramTitle), text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

// An answer receives the dialog itself and returns its result code, so a test can fill its fields
// and then accept or reject it.
int Dialogs::exec(QDialog* dialog) {
  TestAnswers& a = answers();
  if (!a.nextDialog.empty()) {
    const DialogAnswer answer = std::move(a.nextDialog.front());
    a.nextDialog.pop_front();
    return answer(dialog);
  }
  if (a.standingDialog)
    return a.standingDialog(dialog);
  return dialog->exec();
}

void Dialogs::showError(QWidget* parent, const QString& text) { showMessage(parent, QMessageBox::Critical, text); }

void Dialogs::showWarning(QWidget* parent, const QString& text) { showMessage(parent, QMessageBox::Warning, text); }

bool Dialogs::ask(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, qText(texts::ProgramTitle), question, QMessageBox::Yes | QMessageBox::No,
                  parent);
  box.setDefaultButton(QMessageBox::No);
  return exec(&box) == QMessageBox::Yes;
}

QString Dialogs::chooseFile(QWidget* parent, const FileChoice& choice) {
  QString answer;
  if (answers().fileNames.take(answer))
    return answer;
  QFileDialog dialog(parent, choice.caption, choice.folder.isEmpty() ? QDir::currentPath() : choice.folder,
                     choice.filter);
  dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(choice.defaultSuffix);
  // Replacing a file is asked about by default; only a save with askBeforeReplacing off skips the
  // question.
  if (choice.save && !choice.askBeforeReplacing)
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // A cancelled dialog gives an empty string, which callers take as no choice.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().first();
}

QString Dialogs::chooseFolder(QWidget* parent, const QString& caption, const QString& start) {
  QString answer;
  if (answers().folders.take(answer))
    return answer;
  return QFileDialog::getExistingDirectory(parent, caption, start);
}

void Dialogs::openUrl(const QUrl& url, QObject* context, std::function<void()> failed) {
  // failed is skipped once context is destroyed; with a null context it is always called.
  const QPointer<QObject> alive(context);
  const auto fail = [alive, context, failed] {
    if (failed && (!context || alive))
      failed();
  };
  if (answers().urls) {
    answers().urls(url);
    // Recorded URLs count as opened unless a test called setUrlsOpen(false).
    if (!answers().urlsOpen)
      fail();
    return;
  }
  // xdg-open, the launcher Qt itself uses, tells by its exit status whether
  // a program took the file; QDesktopServices only whether it could start.
  const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (launcher.isEmpty()) {
    // Without xdg-open, failure is known only from QDesktopServices and is reported at once.
    if (!QDesktopServices::openUrl(url))
      fail();
    return;
  }
  // Owned by the application, not by context, so it outlives the caller and deletes itself when
  // done.
  auto* process = new QProcess(qApp);
  process->setProgram(launcher);
  // toEncoded percent-encodes the URL, so Latin-1 loses nothing.
  process->setArguments({QString::fromLatin1(url.toEncoded())});
  // What the opened program writes goes nowhere: an unread pipe could stop it.
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, process, [process, fail](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0)
      fail();
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
    // Only a failed start is handled here, since finished does not follow it; other errors end in
    // finished, which deletes the process.
    if (error == QProcess::FailedToStart) {
      fail();
      process->deleteLater();
    }
  });
  process->start();
}

void Dialogs::setNextAnswer(DialogAnswer answer) { answers().nextDialog.push_back(std::move(answer)); }

void Dialogs::setStandingAnswer(DialogAnswer answer) { answers().standingDialog = std::move(answer); }

void Dialogs::setNextFileName(const QString& name) { answers().fileNames.next.push_back(name); }

void Dialogs::setStandingFileName(std::function<QString()> answer) { answers().fileNames.standing = std::move(answer); }

void Dialogs::setNextFolder(const QString& folder) { answers().folders.next.push_back(folder); }

void Dialogs::setStandingFolder(std::function<QString()> answer) { answers().folders.standing = std::move(answer); }

void Dialogs::recordMessages(std::function<void(const QString&)> record) { answers().messages = std::move(record); }

void Dialogs::recordUrls(std::function<void(const QUrl&)> record) { answers().urls = std::move(record); }

void Dialogs::setUrlsOpen(bool opened) { answers().urlsOpen = opened; }

// Replaces the whole store, which also sets urlsOpen back to true.
void Dialogs::resetAnswers() { answers() = TestAnswers(); }

}  // namespace mrv
