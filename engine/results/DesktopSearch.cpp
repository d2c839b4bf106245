#include "results/DesktopSearch.h"

#include <algorithm>
#include <optional>

#include "core/BesideThread.h"
#include "core/MainThread.h"
#include "core/RunState.h"
#include "indexing/IndexEntry.h"
#include "results/ResultRow.h"
#include "search/LinePicker.h"
#include "search/MatchList.h"
#include "search/SearchSink.h"
#include "search/ThSearch_FilesDB.h"

namespace mrv {

std::string DesktopHit::path() const {
    std::string bytes = toFsName(Folder);
    appendFsName(bytes, Name);
    return bytes;
}

namespace {

std::vector<Text> loweredTerms(const std::vector<Text>& terms) {
    std::vector<Text> out;
    for (const Text& t : terms) {
        Text term = trimmed(t);
        if (!term.empty()) out.push_back(lowered(term));
    }
    return out;
}

// Whether `name`, lower-cased unit by unit, starts with `lowerTerm`.
bool startsLowered(TextView name, TextView lowerTerm) {
    if (name.size() < lowerTerm.size()) return false;
    for (size_t i = 0; i < lowerTerm.size(); ++i)
        if (lowerChar(name[i]) != lowerTerm[i]) return false;
    return true;
}

// Without a lower-cased copy of the name: a three-letter term takes some
// 100 000 names of a million, and most are turned away at once.
int rankLowered(TextView name, const std::vector<Text>& lowerTerms) {
    // Lower-casing makes no "." and takes none away.
    const size_t stem = nameHasExtension(name) ? name.rfind(u'.') : name.size();
    int best = 2;
    for (const Text& t : lowerTerms) {
        if (!startsLowered(name, t)) continue;
        if (t.size() == name.size() || t.size() == stem) return 0;
        best = 1;
    }
    return best;
}

// One scan thread's best `limit` lines in TopHits' order (rank, date, name,
// folder), picked while the scan runs: once it holds `limit` lines, a line
// whose name ranks below the worst kept is turned away untested, before any
// copy, and the date, the name and at last the folder are looked at only
// while the line ties with the worst on what came before. An entry the
// list holds twice takes one place, with its best date, as in TopHits.
class BestLines final : public LinePicker {
public:
    BestLines(const std::vector<Text>& lowerTerms, size_t limit, EntryDateLayout layout, DateTime now,
              const FolderTable& folders)
        : terms_(lowerTerms), limit_(limit), layout_(layout), now_(now), folders_(folders) {}

    bool wanted(TextView line) override {
        if (kept_.size() < limit_) return true;
        Candidate c;
        if (!read(line, c)) return false;  // damaged: never a match
        return before(c, kept_.back());
    }
    void keep(TextView line) override {
        Candidate c;
        if (!read(line, c)) return;
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->name() != c.name() || folderOf(*it) != folderOf(c)) continue;
            if (!before(c, *it)) return;
            kept_.erase(it);
            break;
        }
        // A copy: the list is let go once scanned.
        c.line = Text(line);
        c.owned = true;
        kept_.insert(std::upper_bound(kept_.begin(), kept_.end(), c,
                                      [this](const Candidate& x, const Candidate& y) { return before(x, y); }),
                     std::move(c));
        if (kept_.size() > limit_) kept_.pop_back();
    }
    void takeKept(MatchList& out) override {
        for (const Candidate& k : kept_) out.add(k.text());
        kept_.clear();
    }

private:
    struct Candidate {
        TextView scanned;  // the line where the scan read it
        Text line;         // its copy, once kept
        bool owned = false;
        size_t numberLength = 0, nameAt = 0, nameLength = 0;
        int rank = 2;
        mutable std::optional<DateTime> date;  // read when needed
        TextView text() const { return owned ? TextView(line) : scanned; }
        TextView number() const { return text().substr(0, numberLength); }
        TextView name() const { return text().substr(nameAt, nameLength); }
    };
    bool read(TextView line, Candidate& c) const {
        IndexLineFields fields;
        if (!IndexLineView(line).fields(fields)) return false;
        c.scanned = line;
        c.numberLength = fields.folderNumber.size();
        c.nameAt = static_cast<size_t>(fields.name.data() - line.data());
        c.nameLength = fields.name.size();
        c.rank = rankLowered(fields.name, terms_);
        return true;
    }
    DateTime dateOf(const Candidate& c) const {
        if (c.date) return *c.date;
        IndexLineFields fields;
        return IndexLineView(c.text()).fields(fields) ? rowDateOf(fields, layout_, now_) : 0;
    }
    TextView folderOf(const Candidate& c) const {
        TextView path;
        folders_.find(c.number(), path);
        return path;
    }
    // desktopHitBefore, reading no more of the lines than it needs.
    bool before(const Candidate& a, const Candidate& b) const {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (!a.date) a.date = dateOf(a);
        if (!b.date) b.date = dateOf(b);
        if (*a.date != *b.date) return *a.date > *b.date;
        if (a.name() != b.name()) return a.name() < b.name();
        return folderOf(a) < folderOf(b);
    }

    const std::vector<Text>& terms_;
    size_t limit_;
    EntryDateLayout layout_;
    DateTime now_;
    const FolderTable& folders_;
    std::vector<Candidate> kept_;  // best first, at most limit_
};

// Keeps the best `limit` hits of every batch, so that a term matching half
// the catalogue costs one pass over its lines and never a copy of them.
class TopHits : public SearchSink {
public:
    TopHits(const std::vector<Text>& terms, size_t limit) : terms_(loweredTerms(terms)), limit_(limit) {}

    void deliverBatch(SearchBatch& batch) override {
        const ResultRowSource source{.Folders = batch.Folders, .DateLayout = batch.DateLayout,
                                     .Database = batch.Title, .Now = now_};
        const size_t count = batch.Matches.size();
        // A three-letter term takes some 100 000 names of a million: their
        // ranking on a second thread halves what follows the scan.
        if (count < kLinesForTwoThreads) {
            for (size_t i = 0; i < count; ++i) consider(batch.Matches[i], source, batch.RealName);
            return;
        }
        TopHits second(terms_, limit_, now_);
        HelperThread helper = startHelper([&] {
            for (size_t i = count / 2; i < count; ++i) second.consider(batch.Matches[i], source, batch.RealName);
        });
        for (size_t i = 0; i < count / 2; ++i) consider(batch.Matches[i], source, batch.RealName);
        if (helper.joinable()) helper.join();
        for (const DesktopHit& h : second.hits) offer(h);
    }
    void deliverRow(const SearchRowDelivery& row) override {
        // Only a content search delivers row by row; the desktop asks none,
        // but a row is a row.
        const ResultRowSource source{.Folders = row.Folders, .DateLayout = row.DateLayout, .Database = row.Title,
                                     .Now = now_};
        consider(row.Line, source, Text());
    }
    void readError(const Text& message, const std::string& detail) override {
        errors.push_back(toUtf8(message) + ": " + detail);
    }
    void databaseDamaged(const Text& title, const std::string& detail) override {
        errors.push_back("database \"" + toUtf8(title) + "\": " + detail);
    }
    void searchFinished(const SearchEnd&) override {}

    // The scan's pickers, ranking as this sink ranks.
    LinePickerMaker pickerMaker() const {
        return [this](EntryDateLayout layout, const FolderTable& folders) {
            return std::make_unique<BestLines>(terms_, limit_, layout, now_, folders);
        };
    }

    std::vector<DesktopHit> hits;  // sorted, best first
    std::vector<std::string> errors;

private:
    void consider(TextView line, const ResultRowSource& source, const Text& realName) {
        IndexLineFields fields;
        if (!IndexLineView(line).fields(fields)) return;
        // Turned away before any copy, and before its folder is looked up,
        // when it cannot come before the last.
        const int rank = rankLowered(fields.name, terms_);
        if (hits.size() == limit_ && rank > hits.back().Rank) return;
        const ResultRowView row = resultRowViewFromLine(line, source);
        if (hits.size() == limit_ && rank == hits.back().Rank && row.Date < hits.back().Date) return;
        DesktopHit& h = probe_;
        h.Name.assign(row.Name);
        h.Date = row.Date;
        h.Rank = rank;
        h.Folder.assign(row.Folder);
        if (hits.size() == limit_ && !desktopHitBefore(h, hits.back())) return;
        h.IsFolder = fields.isFolder();
        h.Database.assign(source.Database);
        h.RealName = realName;
        offer(h);
    }
    void offer(const DesktopHit& h) {
        if (hits.size() == limit_ && !desktopHitBefore(h, hits.back())) return;
        // The unordered list may hold a line twice, in two threads' parts
        // and with two dates: one hit, the better.
        const auto same = [&h](const DesktopHit& k) {
            return k.Name == h.Name && k.Folder == h.Folder && k.RealName == h.RealName;
        };
        if (const auto kept = std::find_if(hits.begin(), hits.end(), same); kept != hits.end()) {
            if (!desktopHitBefore(h, *kept)) return;
            hits.erase(kept);
        }
        hits.insert(std::upper_bound(hits.begin(), hits.end(), h, desktopHitBefore), h);
        if (hits.size() > limit_) hits.pop_back();
    }

    static constexpr size_t kLinesForTwoThreads = 20000;
    TopHits(std::vector<Text> lowerTerms, size_t limit, DateTime now)
        : terms_(std::move(lowerTerms)), limit_(limit), now_(now) {}

    std::vector<Text> terms_;
    size_t limit_;
    DesktopHit probe_;  // reused: most lines are turned away
    const DateTime now_ = nowDateTime();
};

}  // namespace

Text desktopQueryText(const std::vector<Text>& terms) {
    Text query;
    for (const Text& t : terms) {
        const Text term = trimmed(t);
        if (term.empty()) continue;
        if (!query.empty()) query += u' ';
        query += term;
    }
    return query;
}

int desktopNameRank(TextView name, const std::vector<Text>& terms) { return rankLowered(name, loweredTerms(terms)); }

bool desktopHitBefore(const DesktopHit& a, const DesktopHit& b) {
    if (a.Rank != b.Rank) return a.Rank < b.Rank;
    if (a.Date != b.Date) return a.Date > b.Date;
    if (a.Name != b.Name) return a.Name < b.Name;
    return a.Folder < b.Folder;
}

DesktopSearchResult searchForDesktop(const AppPaths& paths, const std::vector<SearchDatabase>& databases,
                                     const std::vector<Text>& terms, size_t limit, OpenedDatabases* kept) {
    DesktopSearchResult result;
    const Text query = desktopQueryText(terms);
    // An empty query lists every entry in the window; from the desktop's
    // box it is only a pause in typing.
    if (query.empty() || databases.empty() || limit == 0) return result;
    SearchRequest request;
    request.QueryText = query;
    request.Databases = databases;
    request.Unordered = true;  // the best twenty are picked from any order
    TopHits sink(terms, limit);
    // Picked as the scan goes: a list of the 100 000 names a three-letter
    // term takes would cost more than the scan.
    request.PickLines = sink.pickerMaker();
    MainThread mainThread;
    RunState state;
    ThSearch_FilesDB worker(std::move(request), paths, state, mainThread, sink);
    worker.useOpened(kept);
    state.SearchStop = false;
    state.SearchRunning = true;
    // On this thread: the hand-overs then run at once, with no thread to
    // start for a search of some milliseconds.
    worker.run();
    result.Hits = std::move(sink.hits);
    result.Errors = std::move(sink.errors);
    return result;
}

std::vector<DesktopHit> narrowDesktopHits(const std::vector<DesktopHit>& previous, const std::vector<Text>& terms) {
    std::vector<DesktopHit> out;
    const Text query = desktopQueryText(terms);
    if (query.empty()) return out;
    const CompiledNameQuery compiled(NameQuery::parse(query, false));
    const std::vector<Text> lowerTerms = loweredTerms(terms);
    Text prepared;
    for (const DesktopHit& h : previous) {
        prepareEntryName(h.Name, false, prepared);
        const Text folder = lowered(h.Folder);
        for (size_t g = 0; g < compiled.groupCount(); ++g) {
            if (!compiled.patternsMatch(g, prepared) || !compiled.pathWordsMatch(g, folder)) continue;
            out.push_back(h);
            out.back().Rank = rankLowered(h.Name, lowerTerms);
            break;
        }
    }
    std::stable_sort(out.begin(), out.end(), desktopHitBefore);
    return out;
}

}  // namespace mrv
