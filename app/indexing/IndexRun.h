#pragma once

#include <QObject>
#include <memory>

#include "indexing/IndexProgress.h"

namespace mrv {

class IndexBuilder;
class QtMainThread;
class TMainForm;

// The window side of index runs: owns the builder and the hand-over queue,
// and shows the run's progress in the Index tab's panels, the busy
// indicators and the index button.
class IndexRun : public QObject, public IndexProgress {
  Q_OBJECT
public:
  explicit IndexRun(TMainForm& form);
  ~IndexRun() override;

  IndexBuilder& builder() { return *builder_; }
  QtMainThread& mainThread() { return *mainThread_; }
  // The run's texts from the interface texts (before a run and after a
  // language change).
  void updateTexts();

  void setPanelText(IndexPanel panel, const Text& text) override;
  void setBusy(bool busy) override;
  void setButtonCaption(const Text& caption) override;
  void batchWritten(const IndexBatchInfo& info) override;
  void indexFailed(const Status& failure) override;
  void runFinished() override;

signals:
  void batchShown(qint64 items, bool final);
  void panelShown(int panel, const QString& text);
  void finished();

private:
  TMainForm& form_;
  std::unique_ptr<QtMainThread> mainThread_;
  std::unique_ptr<IndexBuilder> builder_;
};

}  // namespace mrv
