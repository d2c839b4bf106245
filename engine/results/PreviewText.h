#pragma once
// The preview's text views of a file: each takes the first bytes of the file
// as read and returns the text to show, whatever the bytes are.
#include <string_view>

#include "core/Text.h"

namespace mrv {

// The encodings of the Text view. ANSI is the system's own encoding, which
// is UTF-8 here; the others are single-byte code pages.
enum class TextEncoding { Ansi, Oem, Ebcdic, Koi8, Iso, Mac };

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

// Text in one of the encodings. UTF-8 that is not valid shows U+FFFD for each
// byte that does not fit, and a leading UTF-8 byte-order mark is not shown.
Text decodeText(std::string_view bytes, TextEncoding encoding);

}  // namespace mrv
