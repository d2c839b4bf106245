// The preview's RTF reader on any bytes: never crashes or hangs, and the
// document's text holds only what the runs hold.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSeeds.h"
#include "results/RtfReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    mrv::fuzz::writeSeeds({
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fcharset204 X;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\qc {\\b bold} \\i it\\i0 \\f1\\'e9\\par}",
        "{\\rtf1\\uc2 \\u8364 ab\\u-3913?{\\*\\fldinst HYPERLINK}{\\fldrslt x}\\bin4 {}}}\\line\\tab}",
        "{\\rtf1 {\\pict\\pngblip 89504e47}{\\info{\\title t}}\\cell\\row\\'82\\'a0\\ansicpg932}",
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const mrv::RtfDocument doc = mrv::readRtf(bytes);
    size_t units = 0;
    for (const mrv::RtfParagraph& p : doc.paragraphs)
        for (const mrv::RtfRun& r : p.runs) {
            if (r.text.empty()) __builtin_trap();  // a run is made for text
            units += r.text.size();
        }
    if (doc.plainText().size() != units + doc.paragraphs.size()) __builtin_trap();
    return 0;
}
