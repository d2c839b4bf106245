#pragma once
// The preview's text views of a file: each takes the first bytes of the file
// as read and returns the text to show, whatever the bytes are.
#include <string_view>

#include "core/Text.h"

namespace mrv {

// The six encodings of the Text view's menu, each a single-byte code page:
// ANSI is Windows-1252 and OEM is IBM-850, the code pages of old Windows
// files of Western Europe.
enum class TextEncoding { Ansi, Oem, Ebcdic, Koi8, Iso, Mac };
// The code page's ICU name.
const char* codePageOf(TextEncoding encoding);

// How "Auto" shows a file that is no picture, told from its first bytes:
// UTF-16 text after a byte-order mark, bytes when there is a zero byte,
// plain text otherwise.
enum class PreviewKind { Text, Utf16, Bytes };
PreviewKind previewKindOf(std::string_view start);

// A UTF-16 byte-order mark of either order opens the bytes.
bool hasUtf16Mark(std::string_view bytes);

// Hexadecimal view, one line per 16 bytes: the offset in 8 hexadecimal
// digits, two blanks, each byte as two lower-case digits and a blank (three
// blanks for each byte missing from the last line), a blank, the bytes as
// characters, LF. Printable ASCII stands as itself, any other byte as ".".
Text hexLines(std::string_view bytes);

// Binary view: the bytes as characters as in the hexadecimal view, an LF
// after every 80.
Text byteText(std::string_view bytes);

// UTF-16 text: big-endian after FE FF, little-endian otherwise. A leading
// byte-order mark is not shown, nor a second one right after it; an odd last
// byte shows as U+FFFD (a file of one byte shows nothing).
Text utf16Text(std::string_view bytes);

// Text in one of the encodings.
Text decodeText(std::string_view bytes, TextEncoding encoding);
// Text in the code page of this ICU name (such as "windows-1251" or
// "Shift_JIS"); an unknown name reads the bytes as Latin-1.
Text decodeCodePage(std::string_view bytes, const char* name);

// UTF-8 text: U+FFFD for each byte that does not fit, a leading byte-order
// mark not shown.
Text utf8Text(std::string_view bytes);
// Whether the bytes are UTF-8 throughout; a sequence cut at the very end (a
// file read only in part) still counts.
bool isUtf8(std::string_view bytes);

}  // namespace mrv
