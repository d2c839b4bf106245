#pragma once
// "Verify Disk...": reads a plugged-in disk again and checks it against its
// database's fingerprints (DiskVerify.h), on a thread of its own, with its
// progress, the findings as they come (one row each: what, path) and a Stop
// button. Nothing is written.
#include <QDialog>
#include <atomic>
#include <thread>

#include "catalogue/DatabaseEntry.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace mrv {

struct AppPaths;
struct VerifyFinding;
struct VerifyProgress;
struct VerifyResult;

class VerifyForm : public QDialog {
  Q_OBJECT
public:
  VerifyForm(const AppPaths& paths, QWidget* parent = nullptr);
  ~VerifyForm() override;

  // Starts checking `database` (one at a time: a check under way is
  // stopped first).
  void verify(const DatabaseEntry& database);
  bool running() const { return thread_.joinable() && !finished_; }
  // Stops a check under way and waits for its thread (the window's close).
  void stopAndWait();
  void retranslate();

  QLabel* lblVerifyProgress = nullptr;
  QTableWidget* lstVerifyFindings = nullptr;
  QPushButton* btnVerifyStop = nullptr;

signals:
  // The check ended: the summary, or why it could not run.
  void verified(const QString& summary);

private:
  void addFinding(const VerifyFinding& finding);
  void showProgress(const VerifyProgress& progress);
  void showResult(const VerifyResult& result);

  const AppPaths& paths_;
  DatabaseEntry database_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  bool finished_ = true;
  quint64 serial_ = 0;  // of the check under way: what an earlier one queued is dropped
};

}  // namespace mrv
