// The words of office documents, read from the XML inside their ZIP.
#include <gtest/gtest.h>

#include <string>

#include "core/Zip.h"
#include "results/OfficeText.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

// The kind comes from the extension alone, and case is ignored, as "letter.ODT" shows; the older
// ".doc" and a name with no extension both give None.
TEST(OfficeText, KindByExtension) {
    EXPECT_EQ(officeKindOf("letter.ODT"), OfficeKind::OpenDocument);
    EXPECT_EQ(officeKindOf("sheet.ods"), OfficeKind::OpenDocument);
    EXPECT_EQ(officeKindOf("report.docx"), OfficeKind::WordDocument);
    EXPECT_EQ(officeKindOf("old.doc"), OfficeKind::None);
    EXPECT_EQ(officeKindOf("noextension"), OfficeKind::None);
}

TEST(OfficeText, ParagraphsTabsBreaksAndEntities) {
    // In OpenDocument XML the heading and each paragraph end with a line feed. text:tab gives a
    // tab, text:s with text:c="3" gives three blanks and text:line-break gives a line feed.
    // Decimal and hexadecimal entities are decoded. The empty text:p still adds its own line feed,
    // and the paragraph inside the XML comment is not read.
    const std::string odf =
        "<?xml version=\"1.0\"?><office:document-content><office:body><office:text>"
        "<text:h text:outline-level=\"1\">Title &amp; more</text:h>"
        "<text:p>a<text:tab/>b<text:s text:c=\"3\"/>c<text:line-break/>d &#233;&#x20AC;</text:p>"
        "<text:p/><!-- <text:p>not</text:p> --></office:text></office:body></office:document-content>";
    EXPECT_EQ(officeXmlText(odf, OfficeKind::OpenDocument), u"Title & more\na\tb   c\nd \u00E9\u20AC\n\n");
    // In Word XML only w:t text is kept, so the w:instrText field code "PAGE" is dropped. w:tab
    // gives a tab, w:br gives a line feed and each w:p ends with one.
    const std::string docx =
        "<w:document><w:body><w:p><w:r><w:t>Hello</w:t></w:r><w:r><w:tab/><w:t xml:space=\"preserve\"> w&lt;orld"
        "</w:t></w:r></w:p><w:p><w:r><w:instrText>PAGE</w:instrText><w:br/><w:t>two</w:t></w:r></w:p>"
        "</w:body></w:document>";
    EXPECT_EQ(officeXmlText(docx, OfficeKind::WordDocument), u"Hello\t w<orld\n\ntwo\n");
}

TEST(OfficeText, ReadsTheDocumentFromItsArchive) {
    test::TempDir dir;
    test::writeFile(dir / "document.xml", "<w:document><w:p><w:r><w:t>From the zip</w:t></w:r></w:p></w:document>");
    // The archive holds only word/document.xml. Read as OpenDocument further down, the content
    // that kind looks for is absent, so the read fails.
    ASSERT_TRUE(zipWrite(dir / "a.docx", {{"word/document.xml", dir / "document.xml"}}).ok());
    Text text;
    ASSERT_TRUE(readOfficeText(dir / "a.docx", OfficeKind::WordDocument, text).ok());
    EXPECT_EQ(text, u"From the zip\n");
    // An odt without its content, and a file that is no archive.
    EXPECT_FALSE(readOfficeText(dir / "a.docx", OfficeKind::OpenDocument, text).ok());
    // Bytes that are no ZIP give a failed status, not empty text.
    test::writeFile(dir / "b.odt", "not a zip");
    EXPECT_FALSE(readOfficeText(dir / "b.odt", OfficeKind::OpenDocument, text).ok());
}

}  // namespace
}  // namespace mrv
