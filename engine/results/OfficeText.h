#pragma once
// The text of office documents for the preview: OpenDocument files (odt,
// ods, odp and their templates) and Word documents (docx), both ZIP archives
// of XML. Only the words are read, one paragraph a line, with tabs and line
// breaks; formatting, pictures and tables' layout are left out.
#include <string>
#include <string_view>

#include "core/Status.h"
#include "core/Text.h"

namespace mrv {

enum class OfficeKind { None, OpenDocument, WordDocument };

// The kind by the file name's extension, in any case.
OfficeKind officeKindOf(std::string_view fileName);

// The text of the document's XML (content.xml or word/document.xml).
Text officeXmlText(std::string_view xml, OfficeKind kind);

// Reads the document's text; at most the first 32 MB of its XML are read.
Status readOfficeText(const std::string& fsPath, OfficeKind kind, Text& out);

}  // namespace mrv
