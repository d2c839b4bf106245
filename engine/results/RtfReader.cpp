/*
 * Reads RTF bytes into paragraphs of formatted runs. Reader walks the input once and keeps a stack
 * of GroupState: each "{" copies the top and each "}" pops it, so formatting and destination set
 * inside a group end with that group. Literal body bytes gather in pending_ and are decoded with
 * the current font's code page whenever formatting, font or group changes. The text is then
 * appended to the open paragraph as runs that merge while their formatting matches. The font and
 * colour tables fill maps and a colour list that later \f and \cf words look up.
 */
#include "results/RtfReader.h"

#include <cctype>
#include <map>
#include <string>

#include "results/PreviewText.h"

namespace mrv {

namespace {

// Deeper groups than this are read as if they were one level deeper only.
constexpr int kMaxDepth = 512;

enum class Destination { Body, FontTable, ColourTable, Skip };

struct GroupState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24;
    int colourIndex = 0;
    int font = -1;  // -1: the document's default font
    int ucSkip = 1;
    RtfAlignment alignment = RtfAlignment::Left;
    Destination destination = Destination::Body;
};

// Destinations whose text is not part of the body.
bool skippedDestination(std::string_view word) {
    static constexpr std::string_view kSkipped[] = {
        "annotation", "atnauthor", "atnid",     "author",      "bkmkend",   "bkmkstart", "colorschememapping",
        "comment",    "datastore", "doccomm",   "falt",        "fldinst",   "filetbl",   "footer",
        "footerf",    "footerl",   "footerr",   "footnote",    "generator", "header",    "headerf",
        "headerl",    "headerr",   "info",      "latentstyles", "listoverridetable",     "listtable",
        "nonshppict", "object",    "operator",  "pgdsctbl",    "pict",      "pntext",    "pntxta",
        "pntxtb",     "private",   "revtbl",    "rsidtbl",     "stylesheet", "subject",  "template",
        "themedata",  "title",     "xmlnstbl",  "xe",          "tc",        "txe",       "keywords",
    };
    for (std::string_view s : kSkipped)
        if (word == s) return true;
    return false;
}

// The ICU name of a Windows code page number.
std::string codePageName(int cp) {
    // For example, 1251 gives "windows-1251", 932 gives "cp932", and 0 or a negative number gives
    // "windows-1252".
    if ((cp >= 1250 && cp <= 1258) || cp == 874) return "windows-" + std::to_string(cp);
    if (cp == 10000) return "macintosh";
    if (cp == 65001) return "UTF-8";
    if (cp <= 0) return "windows-1252";
    return "cp" + std::to_string(cp);
}

// The code page of a font's \fcharset, 0 when the document's own applies.
int charsetCodePage(int charset) {
    // A charset not listed here gives 0, so currentCodePage falls through to the document's code
    // page.
    switch (charset) {
        case 77: return 10000;
        case 128: return 932;
        case 129: return 949;
        case 134: return 936;
        case 136: return 950;
        case 161: return 1253;
        case 162: return 1254;
        case 163: return 1258;
        case 177: return 1255;
        case 178: return 1256;
        case 186: return 1257;
        case 204: return 1251;
        case 222: return 874;
        case 238: return 1250;
        case 255: return 850;
        default: return 0;
    }
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}

    RtfDocument read() {
        // This is the root group. closeGroup never pops it, so state() has a group even when the
        // input has more "}" than "{".
        groups_.push_back(GroupState{});
        while (at_ < in_.size()) {
            const char c = in_[at_];
            if (c == '{') {
                ++at_;
                openGroup();
            } else if (c == '}') {
                ++at_;
                closeGroup();
            } else if (c == '\\') {
                ++at_;
                controlSequence();
            } else {
                ++at_;
                // Raw line breaks in the source are not text; only \par-like words and an escaped
                // break end a paragraph.
                if (c == '\r' || c == '\n') continue;
                literalByte(c);
            }
        }
        flushBytes();
        // With false, the last paragraph is kept only if it holds text.
        endParagraph(false);
        return std::move(doc_);
    }

private:
    GroupState& state() { return groups_.back(); }
    bool inBody() { return state().destination == Destination::Body; }

    void openGroup() {
        flushBytes();
        skipChars_ = 0;
        destinationPending_ = false;
        // Groups beyond the limit are only counted, not pushed. Their content uses the state of
        // the deepest pushed group, and their "}" merely decrements overflow_.
        if (groups_.size() >= kMaxDepth) {
            ++overflow_;
            return;
        }
        groups_.push_back(groups_.back());
    }

    void closeGroup() {
        flushBytes();
        skipChars_ = 0;
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        // A colour table whose last entry lacks its ";".
        if (state().destination == Destination::ColourTable && hasComponents_) addColour();
        // The size check keeps the root group even when "}" is unbalanced.
        if (groups_.size() > 1) groups_.pop_back();
    }

    void literalByte(char c) {
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        switch (state().destination) {
            case Destination::Body: pending_.push_back(c); break;
            case Destination::ColourTable:
                if (c == ';') addColour();
                break;
            default: break;
        }
    }

    void controlSequence() {
        // A backslash at the very end of the input is ignored.
        if (at_ >= in_.size()) return;
        const char c = in_[at_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++at_;
            controlSymbol(c);
            return;
        }
        const size_t start = at_;
        while (at_ < in_.size() && at_ - start < 32 && std::isalpha(static_cast<unsigned char>(in_[at_]))) ++at_;
        const std::string_view word = in_.substr(start, at_ - start);
        bool hasParam = false;
        long param = 0;
        bool negative = false;
        if (at_ < in_.size() && in_[at_] == '-' && at_ + 1 < in_.size() &&
            std::isdigit(static_cast<unsigned char>(in_[at_ + 1]))) {
            negative = true;
            ++at_;
        }
        // Digits past the tenth are consumed but no longer change the value.
        for (int digits = 0; at_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[at_])); ++at_, ++digits)
            if (digits < 10) {
                param = param * 10 + (in_[at_] - '0');
                hasParam = true;
            }
        if (negative) param = -param;
        // A single space after a control word is its delimiter, not text.
        if (at_ < in_.size() && in_[at_] == ' ') ++at_;
        controlWord(word, hasParam, static_cast<int>(param));
    }

    void controlSymbol(char c) {
        if (c == '\'') {
            // Two hexadecimal digits: one byte of the code page.
            int value = 0, digits = 0;
            while (digits < 2 && at_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[at_]))) {
                const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(in_[at_])));
                value = value * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
                ++at_;
                ++digits;
            }
            literalByte(static_cast<char>(value));
            return;
        }
        if (c == '*') {
            // This marks the next control word as an optional destination, which controlWord drops
            // unless it knows it.
            destinationPending_ = true;
            return;
        }
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        switch (c) {
            case '\\':
            case '{':
            case '}': literalByte(c); break;
            case '~': character(u'\u00A0'); break;
            case '_': character(u'\u2011'); break;
            case '\r':
            case '\n': endParagraph(true); break;
            default: break;  // \- optional hyphen, \| and the rest: nothing to show
        }
    }

    void controlWord(std::string_view w, bool hasParam, int n) {
        GroupState& s = state();
        if (destinationPending_) {
            // \*\word: a destination this reader may not know; only the
            // ones it reads are kept.
            destinationPending_ = false;
            // The text of these three starred groups is read as body text; every other starred
            // group is skipped whole.
            if (w != "fldrslt" && w != "listtext" && w != "shptxt") {
                flushBytes();
                s.destination = Destination::Skip;
                return;
            }
        }
        // Nested groups inherit Skip because openGroup copies the state, so a skipped
        // destination's whole subtree is ignored.
        if (s.destination == Destination::Skip) return;
        if (w == "fonttbl") {
            flushBytes();
            s.destination = Destination::FontTable;
            return;
        }
        if (w == "colortbl") {
            flushBytes();
            s.destination = Destination::ColourTable;
            // A second colour table replaces the first.
            colours_.clear();
            red_ = green_ = blue_ = 0;
            hasComponents_ = false;
            return;
        }
        if (skippedDestination(w)) {
            flushBytes();
            s.destination = Destination::Skip;
            return;
        }
        if (w == "bin") {
            // Binary data of n bytes follows, which no text holds.
            at_ += std::min<size_t>(static_cast<size_t>(std::max(n, 0)), in_.size() - at_);
            return;
        }
        if (s.destination == Destination::FontTable) {
            // \f in the table picks which font the following \fcharset and \cpg belong to.
            if (w == "f") fontInTable_ = n;
            else if (w == "fcharset") fontCharsets_[fontInTable_] = n;
            else if (w == "cpg") fontCodePages_[fontInTable_] = n;
            return;
        }
        if (s.destination == Destination::ColourTable) {
            if (w == "red") red_ = n, hasComponents_ = true;
            else if (w == "green") green_ = n, hasComponents_ = true;
            else if (w == "blue") blue_ = n, hasComponents_ = true;
            return;
        }
        // The body. A control word counts as one character of a \u fallback.
        if (skipChars_ > 0 && w != "u") {
            --skipChars_;
            return;
        }
        // "\b" and "\b1" turn a style on; "\b0" turns it off.
        const bool on = !hasParam || n != 0;
        if (w == "u") {
            flushBytes();
            character(static_cast<char16_t>(n < 0 ? n + 65536 : n));
            // This is set after the character, so the next ucSkip bytes, symbols or words are
            // dropped as its fallback.
            skipChars_ = s.ucSkip;
        } else if (w == "uc") {
            s.ucSkip = std::max(0, n);
        } else if (w == "par" || w == "sect" || w == "page" || w == "row") {
            endParagraph(true);
        } else if (w == "line") {
            character(u'\n');
        } else if (w == "tab" || w == "cell" || w == "nestcell") {
            character(u'\t');
        } else if (w == "b") {
            flushBytes(), s.bold = on;
        } else if (w == "i") {
            flushBytes(), s.italic = on;
        } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "ulwave") {
            flushBytes(), s.underline = on;
        } else if (w == "ulnone") {
            flushBytes(), s.underline = false;
        } else if (w == "fs") {
            flushBytes(), s.halfPoints = hasParam && n > 0 ? n : 24;
        } else if (w == "cf") {
            flushBytes(), s.colourIndex = n;
        } else if (w == "f") {
            flushBytes(), s.font = n;
        } else if (w == "plain") {
            flushBytes();
            s.bold = s.italic = s.underline = false;
            s.halfPoints = 24;
            s.colourIndex = 0;
            s.font = -1;
        } else if (w == "pard") {
            // Of the group state, \pard resets only the alignment.
            s.alignment = RtfAlignment::Left;
        } else if (w == "ql") {
            s.alignment = RtfAlignment::Left;
        } else if (w == "qc") {
            s.alignment = RtfAlignment::Centre;
        } else if (w == "qr") {
            s.alignment = RtfAlignment::Right;
        } else if (w == "qj") {
            s.alignment = RtfAlignment::Justify;
        } else if (w == "deff") {
            defaultFont_ = n;
        } else if (w == "ansicpg") {
            // This flushes first so bytes read before it decode with the old code page; \ansi,
            // \mac, \pc and \pca do not flush.
            flushBytes(), codePage_ = n;
        } else if (w == "ansi") {
            codePage_ = 1252;
        } else if (w == "mac") {
            codePage_ = 10000;
        } else if (w == "pc") {
            codePage_ = 437;
        } else if (w == "pca") {
            codePage_ = 850;
        } else if (w == "emdash") {
            character(u'\u2014');
        } else if (w == "endash") {
            character(u'\u2013');
        } else if (w == "bullet") {
            character(u'\u2022');
        } else if (w == "lquote") {
            character(u'\u2018');
        } else if (w == "rquote") {
            character(u'\u2019');
        } else if (w == "ldblquote") {
            character(u'\u201C');
        } else if (w == "rdblquote") {
            character(u'\u201D');
        } else if (w == "emspace") {
            character(u'\u2003');
        } else if (w == "enspace") {
            character(u'\u2002');
        }
    }

    void addColour() {
        // Each entry is packed as red, green, blue bytes, so \red255 with no other components
        // gives 0xFF0000. An entry with no components, such as a bare ";", is the auto colour.
        colours_.push_back(hasComponents_ ? static_cast<uint32_t>((red_ & 0xFF) << 16 | (green_ & 0xFF) << 8 |
                                                                  (blue_ & 0xFF))
                                          : kRtfAutoColour);
        red_ = green_ = blue_ = 0;
        hasComponents_ = false;
    }

    // The code page of the bytes in the current font.
    int currentCodePage() {
        // A group with no \f (font -1) uses the \deff font.
        const int font = state().font >= 0 ? state().font : defaultFont_;
        // \cpg takes precedence over \fcharset, which takes precedence over the document's code
        // page.
        if (auto cpg = fontCodePages_.find(font); cpg != fontCodePages_.end() && cpg->second > 0) return cpg->second;
        if (auto cs = fontCharsets_.find(font); cs != fontCharsets_.end())
            if (const int cp = charsetCodePage(cs->second)) return cp;
        return codePage_;
    }

    void flushBytes() {
        if (pending_.empty()) return;
        // Consecutive bytes are decoded together, so a character of a multibyte code page that is
        // spread over two \' escapes decodes as one.
        const std::string name = codePageName(currentCodePage());
        append(decodeCodePage(pending_, name.c_str()));
        pending_.clear();
    }

    void character(char16_t c) {
        // Characters outside the body, such as those in the tables or skipped groups, are dropped.
        if (!inBody()) return;
        flushBytes();
        append(Text(1, c));
    }

    void append(const Text& text) {
        if (text.empty()) return;
        const GroupState& s = state();
        // Index 0, and any index outside the table, gives the auto colour.
        const uint32_t colour = s.colourIndex > 0 && static_cast<size_t>(s.colourIndex) < colours_.size()
                                    ? colours_[static_cast<size_t>(s.colourIndex)]
                                    : kRtfAutoColour;
        std::vector<RtfRun>& runs = paragraph_.runs;
        // A new run starts only when the formatting differs; the font is not compared, so a font
        // change alone continues the run.
        if (runs.empty() || runs.back().bold != s.bold || runs.back().italic != s.italic ||
            runs.back().underline != s.underline || runs.back().halfPoints != s.halfPoints ||
            runs.back().colour != colour)
            runs.push_back(RtfRun{.text = {}, .bold = s.bold, .italic = s.italic, .underline = s.underline,
                                  .halfPoints = s.halfPoints, .colour = colour});
        runs.back().text += text;
        // The paragraph takes the alignment in force at its last appended text.
        paragraph_.alignment = s.alignment;
    }

    // A paragraph ends at \par; the last one only when it holds text.
    void endParagraph(bool always) {
        // A \par inside a non-body group is ignored, while the final call from read (always false)
        // still flushes.
        if (!inBody() && always) return;
        flushBytes();
        if (always || !paragraph_.runs.empty()) {
            // An empty paragraph takes the group's current alignment, since no append set one.
            if (paragraph_.runs.empty()) paragraph_.alignment = state().alignment;
            doc_.paragraphs.push_back(std::move(paragraph_));
        }
        paragraph_ = RtfParagraph{};
    }

    std::string_view in_;
    size_t at_ = 0;
    std::vector<GroupState> groups_;
    int overflow_ = 0;
    bool destinationPending_ = false;
    int skipChars_ = 0;
    std::string pending_;
    int codePage_ = 1252;
    int defaultFont_ = 0;
    int fontInTable_ = 0;
    std::map<int, int> fontCharsets_;
    std::map<int, int> fontCodePages_;
    std::vector<uint32_t> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool hasComponents_ = false;
    RtfParagraph paragraph_;
    RtfDocument doc_;
};

}  // namespace

// Each paragraph, the last included, is followed by "\n".
Text RtfDocument::plainText() const {
    Text out;
    for (const RtfParagraph& p : paragraphs) {
        for (const RtfRun& r : p.runs) out += r.text;
        out.push_back(u'\n');
    }
    return out;
}

// Only the opening bytes are checked; the rest of the input is not validated.
bool looksLikeRtf(std::string_view start) { return start.starts_with("{\\rtf"); }

RtfDocument readRtf(std::string_view bytes) { return Reader(bytes).read(); }

}  // namespace mrv
