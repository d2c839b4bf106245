// mrv search: the search worker over the catalogued databases, results on
// standard output in match-list order, database by database.
#include <cctype>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <bit>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Command.h"
#include "DatabaseArg.h"
#include "catalogue/DatabaseChooser.h"
#include "catalogue/IndexFilePaths.h"
#include "catalogue/IndexFolderLock.h"
#include "core/BesideThread.h"
#include "core/MainThread.h"
#include "core/RunState.h"
#include "core/Format.h"
#include "core/TextFile.h"
#include "indexing/IndexEntry.h"
#include "indexing/VolumeRecord.h"
#include "results/DateText.h"
#include "results/ResultExport.h"
#include "results/ResultRow.h"
#include "search/MediaFields.h"
#include "search/ThSearch_FilesDB.h"

namespace mrv::cli {
namespace {

constexpr OptionSpec kDb{
    .name = "--db", .arity = 1, .values = "DB", .help = "search this database (again for more); default: all"};
constexpr OptionSpec kCase{.name = "--case", .help = "the query's case counts"};
constexpr OptionSpec kDate{
    .name = "--date", .arity = 2, .values = "FROM TO", .help = "last written between the two days (YYYY-MM-DD)"};
constexpr OptionSpec kSize{.name = "--size",
                           .arity = 2,
                           .values = "MIN MAX",
                           .help = "size between MIN and MAX (a number with B, KB, MB or GB)"};
constexpr OptionSpec kContent{
    .name = "--content", .arity = 1, .values = "TEXT", .help = "only files whose content holds TEXT (reads the files)"};
constexpr OptionSpec kContentCase{.name = "--content-case", .help = "with --content: the case counts"};
constexpr OptionSpec kWholeWord{.name = "--whole-word", .help = "with --content: whole words only"};
std::string mp3Help() { return "MP3 tags: " + fieldWords(kMusicFields, ", "); }
constexpr OptionSpec kMp3{.name = "--mp3", .arity = 1, .values = "FIELD=TEXT", .madeHelp = mp3Help};
// "make, model (TEXT); fnumber, ... iso (MIN:MAX); flash=on|off|any"
std::string photoHelp() {
    std::string texts, ranges;
    for (const PhotoField& f : kPhotoFields) (f.text ? texts : ranges).append(", ").append(f.word);
    return "EXIF: " + texts.substr(2) + " (TEXT); " + ranges.substr(2) + " (MIN:MAX); " + kFlashField.word +
           "=on|off|any";
}
constexpr OptionSpec kPhoto{.name = "--photo", .arity = 1, .values = "FIELD=VALUE", .madeHelp = photoHelp};
constexpr OptionSpec kFormat{
    .name = "--format", .arity = 1, .values = "FORMAT", .help = "paths (default), tsv, csv or json"};
constexpr OptionSpec kNull{
    .name = "--null", .shortName = '0', .help = "with paths: end each path with NUL instead of a line feed"};

// Ctrl-C asks the search to stop, as the Stop button does: the flag is a
// lock-free atomic, so the handler may set it.
std::atomic<bool>* stopOnInterrupt = nullptr;
extern "C" void onInterrupt(int) {
    if (stopOnInterrupt) stopOnInterrupt->store(true);
}

enum class OutputFormat { Paths, Tsv, Csv, Json };

// Turns result lines into the bytes of one output format. One per thread:
// it keeps the last folder's bytes and ICU's date formats.
class alignas(64) RowFormatter {
public:
    RowFormatter(OutputFormat format, char lineEnd, const SearchTexts& texts)
        : format_(format), lineEnd_(lineEnd), texts_(texts) {}

    // The disk of the rows that follow (json only).
    void setDisk(const RowDisk* disk) { disk_ = disk; }

    // A new table may sit where the last one was.
    void forgetTable() {
        lastTable_ = nullptr;
        fields_.forget();
    }

    // Appends the row's bytes; csv rows as UTF-16 units to `units`, every
    // other format to `bytes`.
    void append(TextView line, const FolderTable& folders, EntryDateLayout layout, const Text& title,
                int64_t position, std::string& bytes, Text& units) {
        if (format_ == OutputFormat::Paths) {
            // The real bytes of the path. Lines of one folder come together,
            // so its bytes are made once.
            TextView number, name;
            (void)IndexLineView(line).numberAndName(number, name);  // a damaged line: no folder, no name
            if (&folders != lastTable_ || number != TextView(lastNumber_)) {
                TextView folder;
                lastFolder_ = folders.find(number, folder) ? toFsName(folder) : std::string();
                lastNumber_ = Text(number);
                lastTable_ = &folders;
            }
            bytes += lastFolder_;
            appendFsName(bytes, name);
            bytes.push_back(lineEnd_);
            return;
        }
        const ResultRowView row = resultRowViewFromLine(
            line, ResultRowSource{.Folders = folders, .DateLayout = layout, .Database = title,
                                  .FolderLabel = texts_.Folder, .Now = now_});
        if (format_ == OutputFormat::Tsv) {
            appendExportLineUtf8(bytes, position, row, dates_, '\t', fields_);
            bytes.push_back('\n');
        } else if (format_ == OutputFormat::Json) {
            appendJsonLine(bytes, position, row, disk_);
            bytes.push_back('\n');
        } else {
            // A line of the export file: UTF-16LE, tabs, CR LF, no mark.
            appendExportLine(units, position, row, dates_, u'\t', fields_);
            units += u"\r\n";
        }
    }

private:
    OutputFormat format_;
    char lineEnd_;
    const SearchTexts& texts_;
    const FolderTable* lastTable_ = nullptr;
    const RowDisk* disk_ = nullptr;
    Text lastNumber_;
    std::string lastFolder_;
    DateTextFormatter dates_;
    ExportFieldCache fields_;  // the escaped folder and title of the batch under way
    const DateTime now_ = nowDateTime();
};

// Prints rows as the worker hands them over (on the main thread).
class PrintingSink : public SearchSink {
public:
    PrintingSink(OutputFormat format, bool nullEnded, const SearchTexts& texts)
        : format_(format), texts_(texts), formatters_{RowFormatter(format, nullEnded ? '\0' : '\n', texts),
                                                      RowFormatter(format, nullEnded ? '\0' : '\n', texts)} {
        if (format_ == OutputFormat::Csv) {
            // The export file's header line, mark included.
            DateTextFormatter dates;
            const std::string head = exportFileBytes(ExportHeader{}, {}, [&dates](DateTime d) { return dates(d); });
            std::fwrite(head.data(), 1, head.size(), stdout);
        }
    }

    // Each database's disk, for json rows: whether it is there and its name.
    struct DatabaseDisk {
        Text realName, title;
        RowDisk disk;
    };
    void setDisks(std::vector<DatabaseDisk> disks) { disks_ = std::move(disks); }

    void deliverBatch(SearchBatch& batch) override {
        for (RowFormatter& f : formatters_) {
            f.forgetTable();
            f.setDisk(diskOf([&](const DatabaseDisk& d) { return d.realName == batch.RealName; }));
        }
        const size_t count = batch.Matches.size();
        // A large batch goes in pairs of chunks: this thread formats the
        // first of each pair, a second thread the other, and while this one
        // writes both, that one formats its next: turning a million rows
        // into csv took as long as finding them. Writing is this thread's
        // too, so its chunk is the smaller one (a third of the rows).
        constexpr size_t kOwn = 16384, kPair = 3 * kOwn;
        const auto pairAt = [&](size_t p) { return std::min(count, p * kPair); };
        const size_t pairs = (count + kPair - 1) / kPair;
        HelperThread helper;  // joined also when a step below throws
        const auto startHelper = [&](size_t p) {
            const size_t from = std::min(count, pairAt(p) + kOwn), to = pairAt(p + 1);
            if (from < to)
                helper = mrv::startHelper(
                    [this, &batch, from, to, p] { formatRange(batch, from, to, 1, chunks_[1 + p % 2]); });
        };
        startHelper(0);
        for (size_t p = 0; p < pairs; ++p) {
            formatRange(batch, pairAt(p), std::min(count, pairAt(p) + kOwn), 0, chunks_[0]);
            write(chunks_[0]);
            if (helper.joinable()) helper.join();
            if (p + 1 < pairs) startHelper(p + 1);
            write(chunks_[1 + p % 2]);
        }
        if (helper.joinable()) helper.join();
        position_ += static_cast<int64_t>(count);
    }
    void deliverRow(const SearchRowDelivery& row) override {
        RowFormatter& f = formatters_[0];
        f.forgetTable();
        f.setDisk(diskOf([&](const DatabaseDisk& d) { return d.title == row.Title; }));
        f.append(row.Line, row.Folders, row.DateLayout, row.Title, ++position_, chunks_[0].bytes, chunks_[0].units);
        write(chunks_[0]);
    }
    void readError(const Text& message, const std::string& detail) override {
        flushOutput();
        std::fprintf(stderr, "mrv: %s: %s\n", toUtf8(message).c_str(), detail.c_str());
        hadReadError = true;
    }
    void databaseWaiting(const Text& title) override {
        std::fprintf(stderr,
                     "mrv: database \"%s\": waiting for its index files (being put in place or unpacked; "
                     "at most %lld s)\n",
                     toUtf8(title).c_str(), static_cast<long long>(IndexFolderLock::kReaderWait.count() / 1000));
    }
    void databaseDamaged(const Text& title, const std::string& detail) override {
        flushOutput();
        std::fprintf(stderr, "mrv: database \"%s\": %s\n", toUtf8(title).c_str(), detail.c_str());
        hadReadError = true;
    }
    void searchFinished(const SearchEnd& end) override {
        flushOutput();
        found = end.FoundTotal;
        std::fprintf(stderr, "%s %s  %s%s\n", toUtf8(texts_.Found).c_str(),
                     toUtf8(countText(static_cast<double>(found))).c_str(), toUtf8(end.TimeText).c_str(),
                     end.Stopped ? "  (stopped)" : "");
    }

    int64_t found = 0;
    bool hadReadError = false;

private:
    // Kept a cache line apart: the two threads write their own sizes and
    // folder caches with every row.
    struct alignas(64) Chunk {
        std::string bytes;
        Text units;
    };

    void formatRange(const SearchBatch& batch, size_t from, size_t to, int k, Chunk& c) {
        for (size_t i = from; i < to; ++i)
            formatters_[k].append(batch.Matches[i], batch.Folders, batch.DateLayout, batch.Title,
                                  position_ + static_cast<int64_t>(i) + 1, c.bytes, c.units);
    }

    // Writes what the chunk holds (large writes pass the stdio buffer by).
    static void write(Chunk& c) {
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), stdout);
        c.bytes.clear();
        if (c.units.empty()) return;
        if constexpr (std::endian::native == std::endian::little) {
            // The units as they lie are the file's bytes.
            std::fwrite(c.units.data(), 2, c.units.size(), stdout);
        } else {
            std::string le(c.units.size() * 2, '\0');
            for (size_t i = 0; i < c.units.size(); ++i) {
                le[2 * i] = static_cast<char>(c.units[i] & 0xFF);
                le[2 * i + 1] = static_cast<char>(c.units[i] >> 8);
            }
            std::fwrite(le.data(), 1, le.size(), stdout);
        }
        c.units.clear();
    }

    template <typename Match>
    const RowDisk* diskOf(Match match) const {
        for (const DatabaseDisk& d : disks_)
            if (match(d)) return &d.disk;
        return nullptr;
    }

    OutputFormat format_;
    const SearchTexts& texts_;
    std::vector<DatabaseDisk> disks_;
    RowFormatter formatters_[2];  // this thread's and the helper's
    Chunk chunks_[3];             // this thread's, and the helper's two in turn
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
    std::string word, value;
    if (!splitAssignment(arg, word, value)) {
        error = "--mp3 needs FIELD=TEXT, not \"" + arg + "\"";
        return false;
    }
    for (const MusicField& f : kMusicFields) {
        if (word != f.word) continue;
        mp3.*f.member = fromUtf8(value);
        return true;
    }
    error = "--mp3 field must be " + fieldWords(kMusicFields) + ", not \"" + word + "\"";
    return false;
}

bool applyPhoto(const std::string& arg, PhotoCriteria& photo, std::string& error) {
    std::string word, value;
    if (!splitAssignment(arg, word, value)) {
        error = "--photo needs FIELD=TEXT or FIELD=MIN:MAX, not \"" + arg + "\"";
        return false;
    }
    if (word == kFlashField.word) {
        if (value == "on") photo.Flash = flash_choice::FiredOn;
        else if (value == "off") photo.Flash = flash_choice::FiredOff;
        else if (value == "any") photo.Flash = flash_choice::Indifferent;
        else {
            error = "--photo flash must be on, off or any, not \"" + value + "\"";
            return false;
        }
        return true;
    }
    for (const PhotoField& f : kPhotoFields) {
        if (word != f.word) continue;
        if (f.text) {
            photo.*f.text = fromUtf8(value);
            return true;
        }
        const size_t colon = value.find(':');
        if (colon == std::string::npos) {
            error = "--photo " + word + " needs MIN:MAX (either side may be empty), not \"" + value + "\"";
            return false;
        }
        (photo.*f.range).Min = fromUtf8(value.substr(0, colon));
        (photo.*f.range).Max = fromUtf8(value.substr(colon + 1));
        return true;
    }
    error = "--photo field must be " + fieldWords(kPhotoFields, ", ") + " or " + kFlashField.word + ", not \"" +
            word + "\"";
    return false;
}

int runSearch(Invocation& inv) {
    const ParsedArgs& o = inv.args;
    SearchRequest request;
    std::string error;
    request.CaseSensitive = o.has(kCase);
    if (const std::vector<std::string>* d = o.last(kDate)) {
        if (!parseDay((*d)[0], request.DateFrom) || !parseDay((*d)[1], request.DateTo))
            return usageError("--date needs FROM and TO as YYYY-MM-DD, not \"" + (*d)[0] + "\" \"" + (*d)[1] + "\"");
        request.DateFilter = true;
    }
    if (const std::vector<std::string>* z = o.last(kSize)) {
        if (!parseSizeArgument((*z)[0], request.SizeMin) || !parseSizeArgument((*z)[1], request.SizeMax))
            return usageError("--size needs MIN and MAX as whole numbers with an optional unit B, KB, MB or GB, not \"" +
                              (*z)[0] + "\" \"" + (*z)[1] + "\"");
        request.SizeFilter = true;
    }
    const bool contentGiven = o.has(kContent), mp3Given = o.has(kMp3), photoGiven = o.has(kPhoto);
    if (contentGiven) request.content.ContentText = fromUtf8(o.value(kContent));
    request.content.ContentCaseSensitive = o.has(kContentCase);
    request.content.ContentWholeWord = o.has(kWholeWord);
    for (const std::string& a : o.all(kMp3))
        if (!applyMp3(a, request.content.Mp3, error)) return usageError(error);
    for (const std::string& a : o.all(kPhoto))
        if (!applyPhoto(a, request.content.Photo, error)) return usageError(error);
    OutputFormat format = OutputFormat::Paths;
    const std::string f = o.value(kFormat, "paths");
    if (f == "paths") format = OutputFormat::Paths;
    else if (f == "tsv") format = OutputFormat::Tsv;
    else if (f == "csv") format = OutputFormat::Csv;
    else if (f == "json") format = OutputFormat::Json;
    else return usageError("--format must be paths, tsv, csv or json, not \"" + f + "\"");
    const bool nullEnded = o.has(kNull);
    if (nullEnded && format != OutputFormat::Paths) return usageError("-0/--null goes with --format paths");
    const std::vector<std::string>& queryWords = o.positional;
    const std::vector<std::string> dbArgs = o.all(kDb);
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
    // Blanks alone are no query either: they would trim to no group at all,
    // which matches nothing, where an empty query lists every entry.
    request.QueryText = trimmedAscii(query).empty() ? Text(u"*") : fromUtf8(query);

    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFileError;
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
    static char outputBuffer[1 << 20];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    const SearchTexts texts;
    MainThread mainThread;
    RunState state;
    PrintingSink sink(format, nullEnded, texts);
    if (format == OutputFormat::Json) {
        std::vector<PrintingSink::DatabaseDisk> disks;
        const MountTable mounts = MountTable::current();
        for (const SearchDatabase& db : request.Databases) {
            const DatabaseEntry* e = catalogue.entry(db.RealName);
            const DiskState s = diskState(inv.paths, db.RealName, e ? e->Include : Text(), mounts);
            disks.push_back({db.RealName, db.Title, RowDisk{s.online, fromFsName(s.name)}});
        }
        sink.setDisks(std::move(disks));
    }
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
    if (const int error = outputError(); error != 0 && error != EPIPE)
        return fileError(std::string("cannot write the results: ") + std::strerror(error));
    if (sink.hadReadError) return ExitFileError;  // the results may lack what could not be read
    return sink.found > 0 ? ExitOk : ExitNothing;
}

CommandRegistration searchCommand{[] {
    return Command{
        .name = "search",
        .synopsis = "[options] [QUERY]",
        .summary = "searches the catalogue without touching the disks",
        .options = {&kDb, &kCase, &kDate, &kSize, &kContent, &kContentCase, &kWholeWord, &kMp3, &kPhoto, &kFormat,
                    &kNull},
        .details =
            "QUERY: words that a name must contain (all of them); a word with the wildcards * or ? must match\n"
            "the whole name (\"*.pdf\"); \"/\" between groups of words of which any may match (\"*.jpg / *.png\");\n"
            "<word> for a word the folder path must contain. Case is ignored unless --case is given. No QUERY\n"
            "lists everything.\n"
            "\n"
            "formats:\n"
            "  paths  one full path per line, the file system's own bytes (with -0: NUL after each)\n"
            "  tsv    #, Name, Folder, Extension, Size, Date, Database, tab-separated, UTF-8\n"
            "  csv    the window's export file: a header line, then the same fields; UTF-16LE, tabs, CR LF\n"
            "  json   one JSON object per line with the members #, Name, Folder, Extension, Size, Date\n"
            "         (ISO 8601, local time), Database, Online (whether the database's disk is there) and\n"
            "         Volume (its disk's label or UUID, empty when not known); bytes of a name that are not\n"
            "         UTF-8 as \\udcXX\n"
            "In tsv and csv a field never holds a tab or a line break: \\ is written \\\\, a tab \\t, a line feed "
            "\\n,\n"
            "a carriage return \\r, any other control character and each byte that is not UTF-8 \\xHH.",
        .examples = {"mrv search invoice 2023 \"*.pdf\"", "mrv search \"*.jpg <2024> / *.cr2 <2024>\"",
                     "mrv search --db Music --mp3 artist=nina \"*.mp3\"", "mrv search -0 \"*.iso\" | xargs -0 ls -l",
                     "mrv search --content \"to do\" --format json \"*.txt\""},
        .run = runSearch};
}};

}  // namespace
}  // namespace mrv::cli
