/*
 * Looks up a result row's text colour in a fixed table by the whole extension, lower-cased first.
 * The table is scanned in order and the first equal entry gives the colour; an extension with no
 * entry gives none.
 */
#include "results/ExtensionColour.h"

namespace mrv {

namespace {

struct ColourEntry {
    const char16_t* extension;
    uint32_t rgb;
};

// Each entry includes the leading dot, so the extension passed in must carry its dot too.
constexpr ColourEntry kColours[] = {
    {u".pdf", 0xFF0000},
    {u".doc", 0x0000FF},
    {u".xls", 0x008000}, {u".xla", 0x008000},
    {u".exe", 0x808080}, {u".dll", 0x808080}, {u".ocx", 0x808080}, {u".vbx", 0x808080},
    {u".drv", 0x808080}, {u".sys", 0x808080}, {u".vxd", 0x808080}, {u".com", 0x808080},
    {u".mp3", 0x008080}, {u".wav", 0x008080}, {u".wma", 0x008080}, {u".pls", 0x008080},
    {u".m3u", 0x008080}, {u".mid", 0x008080}, {u".mod", 0x008080},
    {u".jpg", 0x1881D4}, {u".tif", 0x1881D4}, {u".jpeg", 0x1881D4}, {u".pcx", 0x1881D4},
    {u".png", 0x1881D4}, {u".psd", 0x1881D4}, {u".ico", 0x1881D4}, {u".gif", 0x1881D4},
    {u".bmp", 0x1881D4}, {u".tga", 0x1881D4},
    {u".sdb", 0xF75501}, {u".s2k", 0xF75501},
    {u".ai", 0xB03746},
    {u".dxf", 0x007FFF}, {u".dwg", 0x007FFF},
    {u".pas", 0x7F3F00},
    {u".pps", 0x800000}, {u".ppt", 0x800000},
    {u".avi", 0x800000}, {u".mpg", 0x800000}, {u".mpge", 0x800000}, {u".mov", 0x800000},
    {u".wmv", 0x800000}, {u".asf", 0x800000},
    {u".html", 0x800080}, {u".htm", 0x800080}, {u".url", 0x800080}, {u".hlp", 0x800080},
    {u".chm", 0x800080}, {u".rar", 0x800080},
    {u".zip", 0x808000},
};

}  // namespace

std::optional<uint32_t> extensionColour(TextView extension) {
    // No entry is longer than eight characters, so a longer extension is refused before it is
    // lower-cased.
    if (extension.size() > 8) return std::nullopt;
    const Text lower = lowered(extension);
    for (const ColourEntry& e : kColours)
        if (lower == e.extension) return e.rgb;
    return std::nullopt;
}

}  // namespace mrv
