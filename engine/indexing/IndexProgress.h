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

// How far the fingerprinting of a database has come (databases whose option
// "Fingerprint file contents" is on).
struct FingerprintCounts {
    int64_t files = 0;       // fingerprinted so far (read or reused)
    int64_t reused = 0;      // of them, kept without reading
    int64_t bytesRead = 0;   // read so far
    int64_t unreadable = 0;  // no fingerprint: could not be read, or changed meanwhile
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
    bool fingerprinting = false;  // the database's files are fingerprinted
    FingerprintCounts fingerprints;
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
    // Fingerprinting goes on between batches (a large file takes a while):
    // at most four times a second.
    virtual void fingerprintProgress(const Text& /*title*/, const FingerprintCounts& /*counts*/) {}
    // The fingerprints of a database could not be used or kept (a damaged
    // file, a failed write): the index itself is fine. Names the file.
    virtual void fingerprintWarning(const std::string& /*message*/) {}
    // The run is over: IndexRunning is clear and the button reads "Index".
    virtual void runFinished() {}
};

}  // namespace mrv
