#pragma once
// What an index run shows, as an interface its host renders: the four status
// panels of the Index tab, the busy indicators, the caption of the index
// button, and a notice per written batch (for hosts that log progress, like
// `mrv index`). Every call comes on the main thread, through the hand-over.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Status.h"
#include "core/Text.h"

namespace mrv {

// The interface texts an index run writes. The host fills them from its
// interface-text table (and again after a language change); the defaults are
// the built-in English wording.
struct IndexTexts {
    Text indexCaption = u"Index";            // btnIndex, idle
    Text stopIndexCaption = u"Stop Index";   // btnIndex, running
    Text databaseWord = u"Database:";
    Text foundWord = u"Found:";
    Text sizeWord = u"Size:";
    Text timeWord = u"Time:";
    Text cancelMessage = u"Cancel Index, Wait Please...";
    Text packingMessage = u"Packed Databases...";
};

enum class IndexPanel { Database, Found, Size, Time };

struct IndexBatchInfo {
    Text title;
    Text realName;
    int64_t items = 0;      // entries reported so far
    int64_t totalSize = 0;  // bytes of those entries
    int32_t elapsedMs = 0;  // since the walk of this database began
    bool final = false;     // the database is finished (written, packed, catalogued)
    int64_t unreadableFolders = 0;  // folders that could not be listed so far
    // With `final`: the first of them, each "<folder>: <reason>" (UTF-8).
    std::vector<std::string> unreadableSample;
};

// Why a selected database was passed over.
struct IndexSkip {
    Text title;
    Text realName;
    bool offline = false;  // the folder exists but its disk seems gone (else: missing)
    std::string reason;    // names the folder, UTF-8
    Text folder;           // the included folder concerned (empty without one)
};

class IndexProgress {
public:
    virtual ~IndexProgress() = default;
    // A panel's whole caption: a label, a blank and a value ("Found: 1,234"),
    // or a message ("Packed Databases...").
    virtual void setPanelText(IndexPanel /*panel*/, const Text& /*text*/) {}
    virtual void setBusy(bool /*busy*/) {}
    virtual void setButtonCaption(const Text& /*caption*/) {}
    virtual void batchWritten(const IndexBatchInfo& /*info*/) {}
    // A selected database was passed over because one of its included folders
    // is missing or offline (an unplugged disk); its old index stays.
    virtual void databaseSkipped(const IndexSkip& /*skip*/) {}
    // Writing or packing failed, or the catalogue file could not be updated;
    // the message names the file. The run has ended (or ends next).
    virtual void indexFailed(const Status& /*failure*/) {}
    // Another program holds the databases folder (`folder`), maybe stopped:
    // the run waits for it. Said once per database, before waiting.
    virtual void waitingForFolder(const std::string& /*folder*/) {}
    // The run is over: IndexRunning is clear and the button reads "Index".
    virtual void runFinished() {}
};

}  // namespace mrv
