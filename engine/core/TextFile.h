#pragma once
// The program's text files. Written: UTF-16LE with the byte order mark FF FE,
// every line (the last one too) ending with CR LF. Read: UTF-16 LE or BE with
// a mark, UTF-8 with a mark, otherwise Windows-1252; a line ends at CR LF, CR,
// LF or U+2028.
#include <string>
#include <string_view>
#include <vector>

#include "core/Status.h"
#include "core/Text.h"

namespace mrv {

using Lines = std::vector<Text>;

// Splits decoded file bytes into lines. A final line break does not start an
// empty last line.
Lines decodeTextLines(std::string_view bytes);
Text decodeText(std::string_view bytes);

// The bytes of a UTF-16LE file holding these lines; withBom=false leaves the
// mark out (used for blocks appended to an existing file).
std::string encodeUtf16Lines(const Lines& lines, bool withBom = true);

// Reads a whole file; false (and an error message) when it cannot be opened.
Status readFileBytes(const std::string& path, std::string& bytes);
Status readTextLines(const std::string& path, Lines& lines);

// Crash-safe replace: the bytes go to a temporary file in the same folder,
// are flushed to disk, and the temporary file is renamed over the target. On
// any failure the old file is untouched and the temporary file is removed.
Status writeFileAtomic(const std::string& path, std::string_view bytes);
Status writeTextLines(const std::string& path, const Lines& lines);

bool fileExists(const std::string& path);
bool folderExists(const std::string& path);

}  // namespace mrv
