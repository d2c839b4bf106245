#pragma once

#include <QObject>
#include <memory>

#include "indexing/IndexProgress.h"

namespace mrv {

class Catalogue;
class DatabaseChooser;
class IndexBuilder;
class MainThread;
struct AppPaths;
struct RunState;

// The window side of index runs: owns the builder and turns its progress
// into signals for the Index tab's panels, the busy indicators and the
// index button.
class IndexRun : public QObject, public IndexProgress {
  Q_OBJECT
public:
  // The builder hands its steps over through `mainThread`, the window's
  // queue, which the search worker shares.
  IndexRun(RunState& state, MainThread& mainThread, const AppPaths& paths, Catalogue& catalogue,
           DatabaseChooser* chooser, QObject* parent = nullptr);
  ~IndexRun() override;

  IndexBuilder& builder() { return *builder_; }
  // The run's texts from the interface texts (before a run and after a
  // language change).
  void updateTexts();

  void setPanelText(IndexPanel panel, const Text& text) override;
  void setBusy(bool busy) override;
  void setButtonCaption(const Text& caption) override;
  void batchWritten(const IndexBatchInfo& info) override;
  void databaseSkipped(const IndexSkip& skip) override;
  void indexFailed(const Status& failure) override;
  void fingerprintProgress(const Text& title, const FingerprintCounts& counts) override;
  void fingerprintWarning(const std::string& message) override;
  void runFinished() override;

signals:
  // `panel` is an IndexPanel.
  void panelShown(int panel, const QString& text);
  void busyChanged(bool busy);
  void captionChanged(const QString& caption);
  void failed(const QString& message);
  void batchShown(qint64 items, bool final);
  // A database was written whole; `unreadableFolders` could not be listed.
  void databaseIndexed(qint64 unreadableFolders);
  // A database was passed over: "<title> was not indexed: <why>" in the
  // user's language, and the engine's account of it.
  void databaseNotIndexed(const QString& text, const QString& detail);
  // A note for the information line (fingerprints that could not be used or kept).
  void warning(const QString& text);
  void finished();

private:
  std::unique_ptr<IndexBuilder> builder_;
};

}  // namespace mrv
