#pragma once
// The interface texts the search worker writes into status panels, the
// button and messages. The host fills them from the current interface texts
// (a language file may replace them); the defaults are the built-in English
// wording. The search library does not read the text table itself.
#include "core/Text.h"

namespace mrv {

struct SearchTexts {
    Text Found = u"Found:";
    Text Time = u"Time:";
    Text Selected = u"Selected:";
    Text Search = u"Search";  // idle caption of the search button
    Text Stop = u"Stop";      // caption while a search runs
    Text ErrorReadDB = u"Error Read DB";
    Text Folder = u"Folder";  // the folder label of result rows
};

}  // namespace mrv
