// mrv search: the search worker over the catalogued databases, results on
// standard output in match-list order, database by database.
#include <cctype>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Command.h"
#include "DatabaseArg.h"
#include "catalogue/DatabaseChooser.h"
#include "catalogue/IndexFilePaths.h"
#include "core/MainThread.h"
#include "core/RunState.h"
#include "core/TextFile.h"
#include "results/DateText.h"
#include "results/ResultExport.h"
#include "results/ResultRow.h"
#include "search/ThSearch_FilesDB.h"

namespace mrv::cli {
namespace {

// Ctrl-C asks the search to stop, as the Stop button does: the flag is a
// lock-free atomic, so the handler may set it.
std::atomic<bool>* stopOnInterrupt = nullptr;
extern "C" void onInterrupt(int) {
    if (stopOnInterrupt) stopOnInterrupt->store(true);
}

enum class OutputFormat { Paths, Tsv, Csv };

// Prints rows as the worker hands them over (on the main thread).
class PrintingSink : public SearchSink {
public:
    PrintingSink(OutputFormat format, const SearchTexts& texts) : format_(format), texts_(texts) {
        if (format_ == OutputFormat::Csv) {
            // The export file's header line, mark included.
            const std::string head = exportFileBytes(ExportHeader{}, {}, dateTextFn_);
            std::fwrite(head.data(), 1, head.size(), stdout);
        }
    }

    void deliverBatch(SearchBatch& batch) override {
        lastTable_ = nullptr;  // a new table may sit where the last one was
        for (size_t i = 0; i < batch.Matches.size(); ++i)
            print(batch.Matches[i], batch.Folders, batch.DateLayout, batch.Title);
    }
    void deliverRow(const SearchRowDelivery& row) override {
        lastTable_ = nullptr;
        print(row.Line, row.Folders, row.DateLayout, row.Title);
    }
    void readError(const Text& message, const std::string& detail) override {
        std::fflush(stdout);
        std::fprintf(stderr, "mrv: %s: %s\n", toUtf8(message).c_str(), detail.c_str());
        hadReadError = true;
    }
    void databaseDamaged(const Text& title, const std::string& detail) override {
        std::fflush(stdout);
        std::fprintf(stderr, "mrv: database \"%s\": %s\n", toUtf8(title).c_str(), detail.c_str());
    }
    void searchFinished(const SearchEnd& end) override {
        std::fflush(stdout);
        found = end.FoundTotal;
        std::fprintf(stderr, "%s %lld  %s%s\n", toUtf8(texts_.Found).c_str(), static_cast<long long>(found),
                     toUtf8(end.TimeText).c_str(), end.Stopped ? "  (stopped)" : "");
    }

    int64_t found = 0;
    bool hadReadError = false;

private:
    void print(TextView line, const FolderTable& folders, EntryDateLayout layout, const Text& title) {
        ++position_;
        if (format_ == OutputFormat::Paths) {
            // Names and folders go back to the file system's own bytes. Lines
            // of one folder come together, so its bytes are made once.
            const size_t s1 = line.find(u'/');
            const size_t s2 = s1 == TextView::npos ? TextView::npos : line.find(u'/', s1 + 1);
            const TextView number = line.substr(0, s1);
            const TextView name =
                s1 == TextView::npos ? TextView() : line.substr(s1 + 1, (s2 == TextView::npos ? line.size() : s2) - s1 - 1);
            if (&folders != lastTable_ || number != TextView(lastNumber_)) {
                const Text* folder = folders.find(number);
                lastFolder_ = folder ? toFsName(*folder) : std::string();
                lastNumber_ = Text(number);
                lastTable_ = &folders;
            }
            out_ = lastFolder_;
            appendFsName(out_, name);
            out_.push_back('\n');
            std::fwrite(out_.data(), 1, out_.size(), stdout);
            return;
        }
        const ResultRow row = resultRowFromLine(
            line, ResultRowSource{.Folders = folders, .DateLayout = layout, .Database = title,
                                  .FolderLabel = texts_.Folder, .Now = nowDateTime()});
        const ExportedRow exported{position_, row};
        if (format_ == OutputFormat::Tsv) {
            std::string out = toFsName(exportLine(exported, dateTextFn_, u'\t'));
            out.push_back('\n');
            std::fwrite(out.data(), 1, out.size(), stdout);
        } else {
            // A line of the export file: UTF-16LE, tabs, CR LF, no mark.
            const Text text = exportLine(exported, dateTextFn_, u'\t') + u"\r\n";
            std::string bytes;
            bytes.reserve(text.size() * 2);
            for (char16_t c : text) {
                bytes.push_back(static_cast<char>(c & 0xFF));
                bytes.push_back(static_cast<char>(c >> 8));
            }
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        }
    }

    // toFsName without a temporary for the usual names (no surrogates).
    static void appendFsName(std::string& out, TextView name) {
        for (char16_t c : name) {
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
            } else if (c < 0x800) {
                out.push_back(static_cast<char>(0xC0 | (c >> 6)));
                out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else if (c < 0xD800 || c > 0xDFFF) {
                out.push_back(static_cast<char>(0xE0 | (c >> 12)));
                out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else {
                out += toFsName(name.substr(static_cast<size_t>(&c - name.data())));
                return;
            }
        }
    }

    OutputFormat format_;
    const SearchTexts& texts_;
    const FolderTable* lastTable_ = nullptr;
    Text lastNumber_;
    std::string lastFolder_, out_;
    DateTextFormatter dates_;
    DateTextFn dateTextFn_ = [this](DateTime d) { return dates_(d); };
    int64_t position_ = 0;
};

bool parseDay(const std::string& text, DateTime& out) {
    CivilTime c;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &c.year, &c.month, &c.day, &consumed) != 3 ||
        static_cast<size_t>(consumed) != text.size() || c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31)
        return false;
    out = dateTimeFromCivil(c);
    return true;
}

// "FIELD=VALUE" -> field, value; false without "=".
bool splitAssignment(const std::string& arg, std::string& field, std::string& value) {
    const size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    field = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    for (char& ch : field) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return true;
}

bool applyMp3(const std::string& arg, Mp3Criteria& mp3, std::string& error) {
    std::string field, value;
    if (!splitAssignment(arg, field, value)) {
        error = "--mp3 needs FIELD=TEXT, not \"" + arg + "\"";
        return false;
    }
    Text* target = field == "title"     ? &mp3.Title
                   : field == "artist"  ? &mp3.Artist
                   : field == "album"   ? &mp3.Album
                   : field == "year"    ? &mp3.Year
                   : field == "genre"   ? &mp3.Genre
                   : field == "comment" ? &mp3.Comment
                                        : nullptr;
    if (!target) {
        error = "--mp3 field must be title, artist, album, year, genre or comment, not \"" + field + "\"";
        return false;
    }
    *target = fromUtf8(value);
    return true;
}

bool applyPhoto(const std::string& arg, PhotoCriteria& photo, std::string& error) {
    std::string field, value;
    if (!splitAssignment(arg, field, value)) {
        error = "--photo needs FIELD=TEXT or FIELD=MIN:MAX, not \"" + arg + "\"";
        return false;
    }
    if (field == "make" || field == "model") {
        (field == "make" ? photo.Make : photo.Model) = fromUtf8(value);
        return true;
    }
    if (field == "flash") {
        if (value == "on") photo.Flash = flash_choice::FiredOn;
        else if (value == "off") photo.Flash = flash_choice::FiredOff;
        else if (value == "any") photo.Flash = flash_choice::Indifferent;
        else {
            error = "--photo flash must be on, off or any, not \"" + value + "\"";
            return false;
        }
        return true;
    }
    PhotoRange* range = field == "fnumber"    ? &photo.FNumber
                        : field == "exposure" ? &photo.ExposureTime
                        : field == "focal"    ? &photo.FocalLength
                        : field == "focal35"  ? &photo.FocalLengthIn35mmFilm
                        : field == "iso"      ? &photo.ISOSpeedRatings
                                              : nullptr;
    if (!range) {
        error = "--photo field must be make, model, fnumber, exposure, focal, focal35, iso or flash, not \"" +
                field + "\"";
        return false;
    }
    const size_t colon = value.find(':');
    if (colon == std::string::npos) {
        error = "--photo " + field + " needs MIN:MAX (either side may be empty), not \"" + value + "\"";
        return false;
    }
    range->Min = fromUtf8(value.substr(0, colon));
    range->Max = fromUtf8(value.substr(colon + 1));
    return true;
}

int runSearch(Invocation& inv) {
    SearchRequest request;
    std::vector<std::string> dbArgs, queryWords;
    OutputFormat format = OutputFormat::Paths;
    bool contentGiven = false, mp3Given = false, photoGiven = false;
    const auto& args = inv.args;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto need = [&](size_t count) {
            if (i + count >= args.size()) return false;
            return true;
        };
        std::string error;
        if (arg == "--") {
            queryWords.insert(queryWords.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (arg == "--db") {
            if (!need(1)) return usageError("--db needs a database (RealName or title)");
            dbArgs.push_back(args[++i]);
        } else if (arg == "--case") {
            request.CaseSensitive = true;
        } else if (arg == "--date") {
            if (!need(2)) return usageError("--date needs FROM and TO as YYYY-MM-DD");
            if (!parseDay(args[i + 1], request.DateFrom) || !parseDay(args[i + 2], request.DateTo))
                return usageError("--date needs FROM and TO as YYYY-MM-DD, not \"" + args[i + 1] + "\" \"" +
                                  args[i + 2] + "\"");
            request.DateFilter = true;
            i += 2;
        } else if (arg == "--size") {
            if (!need(2)) return usageError("--size needs MIN and MAX (a number with B, KB, MB or GB)");
            if (!parseSizeArgument(args[i + 1], request.SizeMin) || !parseSizeArgument(args[i + 2], request.SizeMax))
                return usageError("--size needs MIN and MAX as whole numbers with an optional unit B, KB, MB or "
                                  "GB, not \"" + args[i + 1] + "\" \"" + args[i + 2] + "\"");
            request.SizeFilter = true;
            i += 2;
        } else if (arg == "--content") {
            if (!need(1)) return usageError("--content needs a text");
            request.content.ContentText = fromUtf8(args[++i]);
            contentGiven = true;
        } else if (arg == "--content-case") {
            request.content.ContentCaseSensitive = true;
        } else if (arg == "--whole-word") {
            request.content.ContentWholeWord = true;
        } else if (arg == "--mp3") {
            if (!need(1)) return usageError("--mp3 needs FIELD=TEXT");
            if (!applyMp3(args[++i], request.content.Mp3, error)) return usageError(error);
            mp3Given = true;
        } else if (arg == "--photo") {
            if (!need(1)) return usageError("--photo needs FIELD=TEXT or FIELD=MIN:MAX");
            if (!applyPhoto(args[++i], request.content.Photo, error)) return usageError(error);
            photoGiven = true;
        } else if (arg == "--format") {
            if (!need(1)) return usageError("--format needs paths, tsv or csv");
            const std::string& f = args[++i];
            if (f == "paths") format = OutputFormat::Paths;
            else if (f == "tsv") format = OutputFormat::Tsv;
            else if (f == "csv") format = OutputFormat::Csv;
            else return usageError("--format must be paths, tsv or csv, not \"" + f + "\"");
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            return usageError("unknown option " + arg + "; run \"mrv help\" for the list");
        } else {
            queryWords.push_back(arg);
        }
    }
    if (contentGiven + mp3Given + photoGiven > 1)
        return usageError("--content, --mp3 and --photo choose different content tests; give one kind");
    if (contentGiven || mp3Given || photoGiven) {
        request.content.ContentFilter = true;
        request.content.ContentMode = contentGiven ? ContentKind::Text
                                      : mp3Given   ? ContentKind::Music
                                                   : ContentKind::Photo;
    }
    std::string query;
    for (const std::string& w : queryWords) query += (query.empty() ? "" : " ") + w;
    request.QueryText = query.empty() ? Text(u"*") : fromUtf8(query);

    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFailure;
    if (dbArgs.empty()) {
        DatabaseChooser chooser;
        AddBootNextGrid02(catalogue, chooser);
        for (const ChooserRow& row : chooser.rows()) request.Databases.push_back({row.NameDatabase, row.RealName});
    } else {
        for (const std::string& arg : dbArgs) {
            std::string error;
            const int row = findDatabaseArg(catalogue, arg, error);
            if (row < 0) return usageError(error);
            const DatabaseEntry& e = catalogue.at(row);
            request.Databases.push_back({e.NameDatabase, e.RealName});
        }
    }
    // The desktop program unpacks the index files at start and removes them
    // at close: unpack those that are missing, and only those, so a pair in
    // use is never replaced.
    Catalogue toUnpack;
    for (const SearchDatabase& db : request.Databases) {
        const DatabaseEntry* e = catalogue.entry(db.RealName);
        if (e && isSafeFileStem(db.RealName) && !fileExists(entryListPath(inv.paths, db.RealName)) &&
            fileExists(packedFilePath(inv.paths, db.RealName)) && !toUnpack.contains(db.RealName))
            toUnpack.append(*e);
    }
    if (!toUnpack.empty()) {
        std::vector<std::string> failures;
        unpackIndexFiles(inv.paths, toUnpack, failures);
        for (const std::string& f : failures) std::fprintf(stderr, "mrv: %s\n", f.c_str());
    }

    static char outputBuffer[1 << 20];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    const SearchTexts texts;
    MainThread mainThread;
    RunState state;
    PrintingSink sink(format, texts);
    ThSearch_FilesDB worker(std::move(request), inv.paths, state, mainThread, sink, texts);
    static_assert(std::atomic<bool>::is_always_lock_free);
    stopOnInterrupt = &state.SearchStop;
    auto previous = std::signal(SIGINT, onInterrupt);
    // Here nothing else waits for the main thread, so the search runs on it
    // and every row and gauge step is printed at once: handing each over to
    // a waiting thread cost a dozen futex calls per file of a content search.
    state.SearchStop = false;
    state.SearchRunning = true;
    worker.run();
    std::signal(SIGINT, previous);
    stopOnInterrupt = nullptr;
    std::fflush(stdout);
    return sink.found > 0 ? ExitOk : ExitNoMatch;
}

CommandRegistration searchCommand{
    {"search",
     "search [--db DB]... [--case] [--date FROM TO] [--size MIN MAX] [--content TEXT [--content-case] "
     "[--whole-word] | --mp3 FIELD=TEXT... | --photo FIELD=MIN:MAX|TEXT...] [--format paths|tsv|csv] [QUERY]",
     runSearch}};

}  // namespace
}  // namespace mrv::cli
