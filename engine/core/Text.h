#pragma once
// Texts of the system are UTF-16 strings (std::u16string): the catalogue, the
// index files and every interface text store UTF-16 units, and matching works
// one unit at a time. File-system paths are native byte strings (std::string).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace mrv {

using Text = std::u16string;
using TextView = std::u16string_view;

// Equality by memcmp: the standard comparison of char16_t strings goes one
// unit at a time, which cost some 1000 instructions for each file of a walk
// that asks whether its folder is the one before (paths of 100 units).
inline bool sameText(TextView a, TextView b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

// Plain UTF-8 <-> UTF-16 (invalid input becomes U+FFFD). For interface texts,
// messages and command-line arguments.
Text fromUtf8(std::string_view utf8);
std::string toUtf8(TextView text);
// The text in UTF-8 between double quotes, as messages name things.
std::string quotedUtf8(TextView text);

// File names arrive from the file system as bytes that are usually, but not
// always, UTF-8. Characters outside the BMP become surrogate pairs. A byte
// that is not part of a valid UTF-8 sequence is kept as the lone low
// surrogate U+DC80..U+DCFF (the byte + 0xDC00). The bytes of a character
// that could end a line of a text file or split a field - C0 controls (TAB,
// LF, CR, ...), DEL, C1 controls, U+2028 and U+2029 - are kept the same way,
// byte by byte (LF becomes U+DC0A; U+2028 becomes U+DCE2 U+DC80 U+DCA8). So
// every name fits on one line of a UTF-16 index file, and turns back into
// exactly the same bytes when the file is opened (toFsName). Names without
// such characters are plain UTF-16, as they always were.
inline constexpr char16_t kEscapedByteBase = 0xDC00;
// U+DC01..U+DCFF: a kept byte (U+DC00 would be NUL, which no name holds).
// A unit of that range right after a high surrogate is the low half of a
// pair (U+1F44D is U+D83D U+DC4D), never a kept byte: look at the unit
// before it, or go by whole pairs.
inline bool isEscapedByte(char16_t c) { return c > kEscapedByteBase && c <= 0xDCFF; }
inline bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
Text fromFsName(std::string_view bytes);
std::string toFsName(TextView text);
// Appending forms of toUtf8 and toFsName, for writers of many lines: ASCII
// runs go eight units at a time.
void appendUtf8(std::string& out, TextView text);
void appendFsName(std::string& out, TextView text);
// UTF-8 bytes as text, where only the bytes that are not UTF-8 become lone
// surrogates U+DC80..U+DCFF (Python's "surrogateescape"); control characters
// stay themselves. For formats that escape them their own way (JSON).
Text decodeSurrogateEscape(std::string_view bytes);
// A name as it is shown: kept control bytes as their Control Pictures
// (U+2400..U+241F, DEL U+2421), other kept bytes as U+FFFD.
Text displayedName(TextView text);

// Removes the characters with codes 0 to 32 from both ends.
Text trimmed(TextView text);
std::string trimmedAscii(std::string_view text);

// Unicode simple lower-case mapping, one UTF-16 unit in, one out, from a
// 65536-entry table built once (thread-safe).
char16_t lowerChar(char16_t c);
Text lowered(TextView text);
void lowerInPlace(Text& text);
// How many units lower-case to `c` (lowerChar(u) == c); the first `max` of
// them, in rising order, are written to `out`.
size_t unitsLoweringTo(char16_t c, char16_t* out, size_t max);
// A number that changes whenever lowerChar does (the system's Unicode
// tables do with its version): what lower-cased copies of text record.
uint64_t lowerCaseFingerprint();
// Unicode alphanumeric test of one UTF-16 unit, from a table likewise.
bool isAlnumChar(char16_t c);

// Windows-1252 ("ANSI") <-> UTF-16. Unmappable characters become '?'.
Text fromWindows1252(std::string_view bytes);
std::string toWindows1252(TextView text);

// ASCII helpers for numbers written to files ("plain decimal").
Text numberText(int64_t value);
// Parses an optionally signed decimal integer spanning the whole text.
bool parseInt64(TextView text, int64_t& out);
bool parseInt32(TextView text, int32_t& out);

}  // namespace mrv
