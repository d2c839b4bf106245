#pragma once
// The music and photo criteria, one row a field: the word `mrv search --mp3`
// or `--photo` takes, the window's label and boxes (object names), the
// label's text, the hint the status line shows over them, and the member the
// value goes to. Adding a field is adding a row here; the panel, its hints
// and the command line follow.
#include <array>
#include <string>

#include "search/ContentCriteria.h"
#include "settings/InterfaceTexts.h"

namespace mrv {

struct MusicField {
    const char* word;   // --mp3 WORD=TEXT
    const char* label;  // object names in the window
    const char* edit;
    TextId caption, hint;
    Text Mp3Criteria::*member;
};

inline constexpr MusicField kMusicFields[] = {
    {"title", "lblTitle", "edtTitle", "08000282"_text, "08000200"_text, &Mp3Criteria::Title},
    {"artist", "lblArtist", "edtArtist", "08000284"_text, "08000210"_text, &Mp3Criteria::Artist},
    {"album", "lblAlbum", "edtAlbum", "08000286"_text, "08000220"_text, &Mp3Criteria::Album},
    {"year", "lblYear", "edtYear", "08000288"_text, "08000230"_text, &Mp3Criteria::Year},
    {"genre", "lblGenre", "edtGenre", "08000290"_text, "08000240"_text, &Mp3Criteria::Genre},
    {"comment", "lblComment", "edtComment", "08000292"_text, "08000250"_text, &Mp3Criteria::Comment},
};

// A photo field is a text (one box, WORD=TEXT) or a range (two boxes,
// WORD=MIN:MAX); exactly one of the two members is set.
struct PhotoField {
    const char* word;
    const char* label;
    std::array<const char*, 2> edits;  // the second only for a range
    TextId caption, hint;
    Text PhotoCriteria::*text = nullptr;
    PhotoRange PhotoCriteria::*range = nullptr;
};

inline constexpr PhotoField kPhotoFields[] = {
    {"make", "lblBrand", {"edt1"}, "08000090"_text, "08000010"_text, &PhotoCriteria::Make},
    {"model", "lblModel", {"edt2"}, "08000100"_text, "08000020"_text, &PhotoCriteria::Model},
    {"fnumber", "lblFNumber", {"edt3", "edt4"}, "08000110"_text, "08000030"_text, nullptr, &PhotoCriteria::FNumber},
    {"exposure", "lblEXpTime", {"edt5", "edt6"}, "08000120"_text, "08000040"_text, nullptr,
     &PhotoCriteria::ExposureTime},
    {"focal", "lblFlength", {"edt7", "edt8"}, "08000130"_text, "08000050"_text, nullptr, &PhotoCriteria::FocalLength},
    {"focal35", "lblFlength35", {"edt9", "edt10"}, "08000140"_text, "08000060"_text, nullptr,
     &PhotoCriteria::FocalLengthIn35mmFilm},
    {"iso", "lbliso", {"edt11", "edt12"}, "08000150"_text, "08000070"_text, nullptr, &PhotoCriteria::ISOSpeedRatings},
};

// The flash choice follows the fields: a list in the window (its items in
// `flashChoiceText` order), on|off|any on the command line.
struct FlashField {
    const char* word;
    const char* label;
    const char* list;
    TextId caption, hint;
};
inline constexpr FlashField kFlashField{"flash", "lblflash", "nxCbbFlash", "08000160"_text, "08000080"_text};

// "a, b or c": the words of a table, for messages and help.
template <typename Fields>
std::string fieldWords(const Fields& fields, const char* last = " or ") {
    std::string out;
    const size_t n = std::size(fields);
    for (size_t i = 0; i < n; ++i) out.append(i == 0 ? "" : i + 1 == n ? last : ", ").append(fields[i].word);
    return out;
}

}  // namespace mrv
