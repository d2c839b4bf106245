/*
 * Pulls the plain words out of an office document. readOfficeText reads one XML entry from the ZIP
 * archive, and officeKindOf decides which entry and which element names apply. officeXmlText then
 * walks that XML tag by tag without a full parser, keeping character data only while inside text
 * elements. It turns paragraph ends, tabs, line breaks and runs of spaces into characters, and
 * resolves entities as the data is appended. The collected UTF-8 is converted to Text once, at the
 * end.
 */
#include "results/OfficeText.h"

#include <algorithm>
#include <cctype>

#include "core/Zip.h"

namespace mrv {

namespace {

// The cap passed to zipReadEntry: 32 << 20 is 33,554,432 bytes, the 32 MB the header names.
constexpr size_t kMaxXmlBytes = 32 << 20;

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Code 0, values past U+10FFFF and surrogates all become U+FFFD. For example, "&#233;" gives 233 =
// 0xE9, which is below 0x800, so it is written as the two bytes 0xC3 0xA9.
void appendUtf8(std::string& out, unsigned long code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | code >> 6));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | code >> 12));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | code >> 18));
        out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Character data with its entities resolved.
void appendCharacterData(std::string& out, std::string_view data) {
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '&') {
            out.push_back(data[i]);
            continue;
        }
        const size_t end = data.find(';', i);
        // An ampersand with no semicolon, or with one more than 12 characters away, is kept as a
        // literal "&", and scanning goes on with the next character.
        if (end == std::string_view::npos || end - i > 12) {
            out.push_back('&');
            continue;
        }
        const std::string_view name = data.substr(i + 1, end - i - 1);
        // strtoul stops at the first non-digit, so "&#x41;" gives 0x41 'A'. An empty or
        // non-numeric reference gives 0, which appendUtf8 turns into U+FFFD.
        if (name == "amp") out.push_back('&');
        else if (name == "lt") out.push_back('<');
        else if (name == "gt") out.push_back('>');
        else if (name == "quot") out.push_back('"');
        else if (name == "apos") out.push_back('\'');
        else if (name.starts_with("#x") || name.starts_with("#X"))
            appendUtf8(out, std::strtoul(std::string(name.substr(2)).c_str(), nullptr, 16));
        else if (name.starts_with("#"))
            appendUtf8(out, std::strtoul(std::string(name.substr(1)).c_str(), nullptr, 10));
        else {
            // An unknown named entity stays as written: the "&" now, and its name and ";" through
            // the following iterations.
            out.push_back('&');
            continue;
        }
        // Lands on the ";" so that the loop's ++i moves past it.
        i = end;
    }
}

// The value of attribute `name` inside a start tag's text.
std::string_view attribute(std::string_view tag, std::string_view name) {
    // An occurrence counts only at the tag's start or after whitespace, followed by optional
    // blanks, "=", optional blanks and a quote. For example, ` text:c="3"` gives "3". A value with
    // no closing quote ends the search empty, as does no match at all.
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        size_t i = at + name.size();
        if (at > 0 && !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) return {};
        return tag.substr(i + 1, close - i - 1);
    }
    return {};
}

}  // namespace

// The extension after the last dot is compared lower-cased, so "Report.DOCX" is a Word document. A
// name with no dot, or with any other extension, is None.
OfficeKind officeKindOf(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return OfficeKind::None;
    const std::string ext = lowerAscii(fileName.substr(dot + 1));
    for (const char* e : {"odt", "ott", "ods", "ots", "odp", "otp"})
        if (ext == e) return OfficeKind::OpenDocument;
    for (const char* e : {"docx", "docm", "dotx", "dotm"})
        if (ext == e) return OfficeKind::WordDocument;
    return OfficeKind::None;
}

Text officeXmlText(std::string_view xml, OfficeKind kind) {
    const bool word = kind == OfficeKind::WordDocument;
    std::string out;
    // How deep inside the elements whose character data is text.
    int inText = 0;
    size_t i = 0;
    while (i < xml.size()) {
        if (xml[i] != '<') {
            const size_t next = std::min(xml.find('<', i), xml.size());
            if (inText > 0) appendCharacterData(out, xml.substr(i, next - i));
            i = next;
            continue;
        }
        // A comment is skipped whole; one that is never closed ends the input.
        if (xml.compare(i, 4, "<!--") == 0) {
            const size_t end = xml.find("-->", i);
            i = end == std::string_view::npos ? xml.size() : end + 3;
            continue;
        }
        // CDATA is appended as it stands, with no entities resolved, and only inside text
        // elements.
        if (xml.compare(i, 9, "<![CDATA[") == 0) {
            const size_t end = xml.find("]]>", i);
            const size_t stop = end == std::string_view::npos ? xml.size() : end;
            if (inText > 0) out.append(xml.substr(i + 9, stop - i - 9));
            i = end == std::string_view::npos ? xml.size() : end + 3;
            continue;
        }
        const size_t end = xml.find('>', i);
        // A "<" with no ">" after it ends the walk, and the rest of the XML is dropped.
        if (end == std::string_view::npos) break;
        std::string_view tag = xml.substr(i + 1, end - i - 1);
        i = end + 1;
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
        const bool closing = tag[0] == '/';
        // For "<w:br/>" the slash is removed as well, so the name read below is "w:br".
        const bool empty = !closing && tag.back() == '/';
        if (closing) tag.remove_prefix(1);
        if (empty) tag.remove_suffix(1);
        size_t nameEnd = 0;
        while (nameEnd < tag.size() && !std::isspace(static_cast<unsigned char>(tag[nameEnd]))) ++nameEnd;
        const std::string_view name = tag.substr(0, nameEnd);
        // In Word only w:t carries text, and a closed or empty w:p ends a line. Tabs and breaks
        // are written wherever they occur, even outside w:t.
        if (word) {
            if (name == "w:t") {
                if (!empty) inText = closing ? std::max(0, inText - 1) : inText + 1;
            } else if (!closing && (name == "w:tab")) {
                out.push_back('\t');
            } else if (!closing && (name == "w:br" || name == "w:cr")) {
                out.push_back('\n');
            } else if ((closing || empty) && name == "w:p") {
                out.push_back('\n');
            }
        } else {
            // An empty text:p or text:h still adds a newline, so blank paragraphs stay as blank
            // lines.
            if (name == "text:p" || name == "text:h") {
                if (closing || empty) {
                    if (closing) inText = std::max(0, inText - 1);
                    out.push_back('\n');
                } else {
                    ++inText;
                }
            } else if (!closing && inText > 0 && name == "text:tab") {
                out.push_back('\t');
            } else if (!closing && inText > 0 && name == "text:line-break") {
                out.push_back('\n');
            } else if (!closing && inText > 0 && name == "text:s") {
                // text:c="4" gives four blanks. A missing count gives one, and the count is
                // clamped to 1..1000, so 0 or a negative value also gives one.
                const std::string_view count = attribute(tag, "text:c");
                const long n = count.empty() ? 1 : std::strtol(std::string(count).c_str(), nullptr, 10);
                out.append(static_cast<size_t>(std::clamp(n, 1L, 1000L)), ' ');
            }
        }
    }
    // out holds the document's own UTF-8 bytes mixed with the bytes written for references; they
    // are converted together here.
    return fromUtf8(out);
}

Status readOfficeText(const std::string& fsPath, OfficeKind kind, Text& out) {
    out.clear();
    // A None kind fails before the archive is opened, with out left empty.
    if (kind == OfficeKind::None) return Status::failure(fsPath + " is no office document");
    std::string xml;
    // The entry name follows the kind. If the read fails, its status is passed on and out stays
    // empty.
    const Status s = zipReadEntry(fsPath, kind == OfficeKind::WordDocument ? "word/document.xml" : "content.xml",
                                  xml, kMaxXmlBytes);
    if (!s.ok()) return s;
    out = officeXmlText(xml, kind);
    return Status::success();
}

}  // namespace mrv
