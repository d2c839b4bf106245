#pragma once
// TAboutForm: the about window: the program's icon, name, version and
// licence word, two lines of thanks, a link and the credits of the
// libraries the program is made with. Opened modally from "About"; the link
// opens the product's web page, or, while the product has none, the
// documentation installed with the program, or the Help window when no
// documentation is found.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QTextEdit;

namespace mrv {

class TAboutForm : public QDialog {
  Q_OBJECT
public:
  explicit TAboutForm(QWidget* parent = nullptr);
  void retranslate();

  // Where the documentation may be, first found first: beside the program
  // and where an installation puts it.
  static QStringList documentationCandidates();
  // What the link opens: the web page, else the first documentation file
  // found; empty when there is neither.
  static QString linkTarget(const QStringList& candidates);
  // The Help window, for the link when no documentation is found.
  void setShowHelp(std::function<void()> showHelp) { showHelp_ = std::move(showHelp); }
  // The link's click.
  void lbl3Click();

  QLabel* img1 = nullptr;
  QLabel* tntpnl2 = nullptr;
  QLabel* tntpnl4 = nullptr;
  QLabel* tntpnl5 = nullptr;
  QLabel* lbl1 = nullptr;
  QLabel* lbl2 = nullptr;
  QLabel* lbl3 = nullptr;
  QTextEdit* mmo1 = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // The heading's font from the window's, which the setup may change.
  void followFont();

  std::function<void()> showHelp_;
};

}  // namespace mrv
