#pragma once
// Interface texts: every caption, status word, hint and message text that a
// language file may replace, identified by its 8-digit text number, each with
// a built-in English default. There is one store for the whole process
// (interfaceTexts()); windows and engine messages read a text at the moment
// they show it, so a language change reaches everything without further calls.
//
// Reading is safe from any thread (the index builder and the search worker
// read their status words while the main thread may apply a language file).
//
// Usage:  uiText(texts::StopIndexCaption)   or   uiText("06000130"_text)
// A text number is always written as its 8-digit string: a C++ literal with a
// leading zero (06000130) would be octal, so TextId has no implicit
// conversion from an integer.
#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <vector>

#include "core/Text.h"

namespace mrv {

// Language-file texts have ids 0..99999999 (the number itself). Texts that no
// language file can reach (messages of the program, and status words whose
// built-in wording differs from their panel's design caption) have ids from
// 100000000 up, which no 8-digit key can name.
struct TextId {
    int32_t value = -1;
    friend constexpr bool operator==(TextId, TextId) = default;
    friend constexpr auto operator<=>(TextId, TextId) = default;
};

inline constexpr int32_t kFixedTextBase = 100000000;

// "01000060"_text: exactly 8 decimal digits (9 for the fixed texts), checked
// at compile time.
consteval TextId operator""_text(const char* s, std::size_t n) {
    if (n != 8 && n != 9) throw "a text number has 8 digits";
    int32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') throw "a text number has only digits";
        v = v * 10 + (s[i] - '0');
    }
    return TextId{v};
}

// The texts that engine code and the window code refer to by name. Every other
// text is reached by its number ("06000130"_text).
namespace texts {
// Search tab.
inline constexpr TextId SearchTab = "01000000"_text;            // "Search"
inline constexpr TextId CaseSensitive = "01000020"_text;        // "Case Sensitive"
inline constexpr TextId WholeWord = "01000022"_text;            // "Whole Word"
inline constexpr TextId SearchCaption = "01000060"_text;        // "Search": search button, idle
inline constexpr TextId StopSearchCaption = "01000070"_text;    // "Stop": search button, running
inline constexpr TextId FolderLabel = "01000120"_text;          // "Folder": extension of folder rows
inline constexpr TextId SearchFoundWord = "01000720"_text;      // "Found:"
inline constexpr TextId SearchTimeWord = "01000730"_text;       // "Time:"
inline constexpr TextId SearchSelectedWord = "01000740"_text;   // "Selected:"
inline constexpr TextId SearchSizeWord = "01000750"_text;       // "Size:"
inline constexpr TextId DatabaseWaiting = "01000760"_text;      // "%1: waiting for its index files ..."
inline constexpr TextId UnpluggedDisk = "01000770"_text;        // "unplugged: %1": the disk's label
inline constexpr TextId SetupLabel = "01000800"_text;           // "Setup"
inline constexpr TextId HelpLabel = "01000810"_text;            // "Help"
inline constexpr TextId AboutLabel = "01000820"_text;           // "About"
// The result list's menu and questions.
inline constexpr TextId OpenFilesQuestion = "01000231"_text;    // "Open %1 files?"
inline constexpr TextId OpenContainingFolder = "01000232"_text; // "Open Containing Folder"
inline constexpr TextId OpenFoldersQuestion = "01000233"_text;  // "Open %1 folders?"
// A catalogue row opened as a folder (mounted), and why it could not be.
inline constexpr TextId OpenAsFolder = "10000600"_text;         // "Open as Folder"
inline constexpr TextId OpenAsFolderFailed = "10000610"_text;   // "%1 cannot be opened as a folder at %2: %3"
inline constexpr TextId MountDidNotAppear = "10000620"_text;    // "no mount appeared within %1 s. ..."
inline constexpr TextId CopyPath = "01000242"_text;             // "Copy Path"
inline constexpr TextId MoveToTrash = "01000262"_text;          // "Move to Trash"
// Index tab.
inline constexpr TextId IndexTab = "02000000"_text;             // "Index Menu"
inline constexpr TextId AddCaption = "02000020"_text;           // "Add"
inline constexpr TextId EditCaption = "02000030"_text;          // "Edit"
inline constexpr TextId DeleteCaption = "02000040"_text;        // "Delete"
inline constexpr TextId ImportCaption = "02000050"_text;        // "Import"
inline constexpr TextId ExportCaption = "02000060"_text;        // "Export"
inline constexpr TextId IndexCaption = "02000070"_text;         // "Index": btnIndex, idle
inline constexpr TextId StopIndexCaption = "02000080"_text;     // "Stop Index": btnIndex, running
inline constexpr TextId IndexFoundPanel = "02000210"_text;      // "Indexed:" design caption of tntpnlFoundIndex
inline constexpr TextId IndexSizeWord = "02000215"_text;        // "Size:"
inline constexpr TextId IndexTimeWord = "02000220"_text;        // "Time:"
inline constexpr TextId IndexDatabaseWord = "02000230"_text;    // "Database:"
inline constexpr TextId IndexCancelMessage = "02000240"_text;   // "Cancel Index, Wait Please..."
inline constexpr TextId IndexPackingMessage = "02000250"_text;  // "Packed Databases..."
// Databases whose included folders cannot be reached now, and the run's end.
inline constexpr TextId FolderMissing = "02000300"_text;        // "The included folder %1 does not exist ..."
inline constexpr TextId FolderOffline = "02000310"_text;        // "The included folder %1 is not as it was ..."
inline constexpr TextId NotIndexed = "02000320"_text;           // "%1 was not indexed: %2"
inline constexpr TextId LooksOffline = "02000330"_text;         // "%1 looks offline: %2"
inline constexpr TextId IndexAnyway = "02000335"_text;          // "Index it anyway? ..."
inline constexpr TextId IndexRunSummary = "02000340"_text;      // "Index run ended: %1 indexed, ..."
// Shared buttons, hints, tray.
inline constexpr TextId CancelButton = "05000000"_text;         // "Cancel"
inline constexpr TextId OkButton = "05000010"_text;             // "Ok"
inline constexpr TextId SettingsHint = "06000600"_text;         // shown after a language change in setup
inline constexpr TextId SearchPanelHint = "06000000"_text;      // "Main Search Panel"
inline constexpr TextId IndexPanelHint = "06000010"_text;       // "Main Indexing Panel"
inline constexpr TextId NothingSelected = "06000800"_text;      // "Nothing is selected: ..."
inline constexpr TextId NoProgramOpens = "06000810"_text;       // "No program could open %1."
inline constexpr TextId PlugInDisk = "06000900"_text;           // "Plug in the disk “%1” (%2, %3)"
inline constexpr TextId DiskPluggedIndexing = "06000910"_text;  // "Disk “%1” plugged in: indexing “%2”."
inline constexpr TextId DiskMountedElsewhere = "06000920"_text; // "%1 is on a disk mounted at %2 now."
// Photo and music panels.
inline constexpr TextId FlashFiredOff = "08000170"_text;        // item 0 of nxCbbFlash
inline constexpr TextId FlashFiredOn = "08000180"_text;         // item 1
inline constexpr TextId FlashIndifferent = "08000190"_text;     // item 2
inline constexpr TextId MusicCaption = "08000510"_text;         // "Music MP3": BitBttnEXIF in music mode
inline constexpr TextId PhotoCaption = "08000520"_text;         // "Photos JPG - TIFF": in photo mode
inline constexpr TextId SizeUnitWord = "08000700"_text;         // "Bytes"
// Database dialogs: the interval units of nxCbbTime, items 0..3.
inline constexpr TextId UnitMinute = "04000070"_text;
inline constexpr TextId UnitHour = "04000080"_text;
inline constexpr TextId UnitDay = "04000090"_text;
inline constexpr TextId UnitMonth = "04000100"_text;

// Texts no language file names directly.
// The word the index builder writes into tntpnlFoundIndex ("Found:"); the
// panel's design caption is "Indexed:" (02000210), and a language line for
// 02000210 sets both.
inline constexpr TextId IndexFoundWord = "100000001"_text;
inline constexpr TextId ErrorReadDb = "100000002"_text;         // "Error Read DB"
inline constexpr TextId DefaultFontName = "100000003"_text;     // "Arial"
inline constexpr TextId DefaultFontSize = "100000004"_text;     // "8"
inline constexpr TextId ProgramTitle = "100000005"_text;        // "Morvane"
inline constexpr TextId ExportFileFilter = "100000006"_text;    // "MRV Export File v5 (*.exp)|*.exp"
inline constexpr TextId ImportFileFilter = "100000007"_text;    // "MRV Import File v5 (*.exp)|*.exp"
}  // namespace texts

struct BuiltInText {
    TextId id;
    std::u16string_view english;
};

// The text numbers of the language files in ascending order, each with its
// built-in English text (a few controls show a slightly different design text
// until a language file sets them; the window code owns those).
std::span<const BuiltInText> languageTextTable();
// The texts with ids from 100000000 up, with their built-in wording.
std::span<const BuiltInText> fixedTextTable();

// True for the numbers of the language files.
bool isLanguageText(TextId id);

class InterfaceTexts {
public:
    // All texts at their built-in wording. The process-wide store (below) also
    // keeps the size unit word of the display helpers in step with 08000700.
    explicit InterfaceTexts(bool drivesSizeUnitWord = false);

    // The current text; empty for an unknown id. Thread-safe.
    Text get(TextId id) const;

    // Sets one language-file text as a language line does, with its linked
    // texts (02000210 also sets the index builder's "Found:" word; 08000700
    // the size unit word). False, and nothing changes, for ids that are not
    // language-file numbers.
    bool set(TextId id, TextView text);

    // Back to the built-in wording (tests, and a fresh start).
    void resetToBuiltIn();

private:
    mutable std::shared_mutex lock_;
    std::vector<Text> current_;  // indexed like languageTextTable() then fixedTextTable()
    bool drivesSizeUnitWord_;
};

// The process-wide store that every window and engine message reads.
InterfaceTexts& interfaceTexts();
// Shorthand: interfaceTexts().get(id).
Text uiText(TextId id);

}  // namespace mrv
