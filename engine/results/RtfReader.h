#pragma once
// A small reader of Rich Text Format for the preview: the text of the body
// in paragraphs, with bold, italic, underline, font size, colour and
// alignment. Tables become tab-separated lines; pictures, objects, headers,
// footers, field instructions and every other destination that the view
// cannot show are left out. The bytes behind \'hh escapes are read in the
// code page of \ansicpg, or of the font's \fcharset when it names another,
// and \uN gives the character itself (its \uc fallback is skipped).
//
// Any bytes give a document: unknown control words are ignored, unbalanced
// braces end or close groups, and nesting is bounded.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Text.h"

namespace mrv {

struct RtfRun {
    Text text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24;  // \fs: font size in half points
    // 0xRRGGBB, or kRtfAutoColour for the view's own text colour.
    uint32_t colour = 0xFFFFFFFF;
};
inline constexpr uint32_t kRtfAutoColour = 0xFFFFFFFF;

enum class RtfAlignment { Left, Centre, Right, Justify };

struct RtfParagraph {
    std::vector<RtfRun> runs;
    RtfAlignment alignment = RtfAlignment::Left;
};

struct RtfDocument {
    std::vector<RtfParagraph> paragraphs;
    // The text of all paragraphs, each ended by LF (for tests and finding).
    Text plainText() const;
};

// Whether the bytes open as RTF does ("{\rtf").
bool looksLikeRtf(std::string_view start);
RtfDocument readRtf(std::string_view bytes);

}  // namespace mrv
