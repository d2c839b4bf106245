#pragma once
// Every modal question the program puts to the user goes through here: its
// own dialogs, message boxes, the file and folder choosers, and opening an
// address with the desktop. Tests give the answers ahead (the second half),
// so no call site needs to know whether a test is running.
#include <QString>
#include <functional>

class QDialog;
class QObject;
class QUrl;
class QWidget;

namespace mrv {

// A file chooser's setup. It opens in `folder`, or in the working folder
// when that is empty.
struct FileChoice {
  QString caption = {};
  QString filter = {};  // Qt's form: "Text (*.a *.b);;..."
  QString defaultSuffix = {};
  QString folder = {};
  bool save = false;  // a name to write to; otherwise an existing file
  bool askBeforeReplacing = true;
};

class Dialogs {
public:
  // Runs one of the program's dialogs modally; its result.
  static int exec(QDialog* dialog);
  // Message boxes titled with the program's name.
  static void showError(QWidget* parent, const QString& text);
  static void showWarning(QWidget* parent, const QString& text);
  // A question with "Yes" and "No", "No" the default; true for "Yes".
  static bool ask(QWidget* parent, const QString& question);
  // The chosen file or folder; empty when cancelled.
  static QString chooseFile(QWidget* parent, const FileChoice& choice);
  static QString chooseFolder(QWidget* parent, const QString& caption, const QString& start);
  // Opens the address with the desktop's program for it. When no program
  // opens it (xdg-open fails), `failed` runs, unless `context` is gone.
  static void openUrl(const QUrl& url, QObject* context = nullptr, std::function<void()> failed = {});

  // Tests. A next answer is taken once, by the next dialog of its kind, in
  // the order given; a standing answer takes every dialog of its kind that
  // has no next answer, until it is cleared. A dialog answer sees the dialog
  // (to type into it and press its buttons) and returns its result; question
  // boxes are dialogs too (answer QMessageBox::Yes or No).
  using DialogAnswer = std::function<int(QDialog*)>;
  static void setNextAnswer(DialogAnswer answer);
  static void setStandingAnswer(DialogAnswer answer);
  // For the file and folder choosers; an empty name is a cancelled chooser.
  static void setNextFileName(const QString& name);
  static void setStandingFileName(std::function<QString()> answer);
  static void setNextFolder(const QString& folder);
  static void setStandingFolder(std::function<QString()> answer);
  // Message texts and opened addresses go here instead of to the screen and
  // the desktop.
  static void recordMessages(std::function<void(const QString&)> record);
  static void recordUrls(std::function<void(const QUrl&)> record);
  // Whether the recorded addresses count as opened (by default they do).
  static void setUrlsOpen(bool opened);
  // All of the above back to the user.
  static void resetAnswers();
};

}  // namespace mrv
