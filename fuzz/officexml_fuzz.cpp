// The words of office documents' XML on any bytes, read both as
// OpenDocument and as Word XML: never crashes or hangs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSeeds.h"
#include "results/OfficeText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    mrv::fuzz::writeSeeds({
        "<office:text><text:h>T &amp; &#233;</text:h><text:p>a<text:tab/>b<text:s text:c=\"3\"/>c"
        "<text:line-break/></text:p><text:p/><!-- x --><![CDATA[<y>]]></office:text>",
        "<w:document><w:p><w:r><w:t xml:space=\"preserve\"> a&lt;b</w:t><w:tab/><w:br/></w:r></w:p></w:document>",
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    (void)mrv::officeXmlText(xml, mrv::OfficeKind::OpenDocument);
    (void)mrv::officeXmlText(xml, mrv::OfficeKind::WordDocument);
    return 0;
}
