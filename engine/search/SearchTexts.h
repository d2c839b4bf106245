#pragma once
// The interface texts a search shows: the worker builds the status texts,
// the button's idle caption and the read-error title from them, and `mrv`
// prints "Found:" and labels folder rows with them. The host fills them from
// the current interface texts (a language file may replace them); the
// defaults are the built-in English wording. The search library does not
// read the text table itself.
#include "core/Text.h"

namespace mrv {

struct SearchTexts {
    Text Found = u"Found:";
    Text Time = u"Time:";
    Text Selected = u"Selected:";
    Text Search = u"Search";  // idle caption of the search button
    // Caption while a search runs: filled, but nothing reads it here (the
    // search panel sets its busy caption from the text table).
    Text Stop = u"Stop";
    Text ErrorReadDB = u"Error Read DB";
    Text Folder = u"Folder";  // the folder label of the rows `mrv` prints
};

}  // namespace mrv
