#pragma once
// The stop notice: shown (by the host) when the user asks for something that
// would collide with a running search or index run. The notice stops nothing;
// the user stops the run with its own button and tries again.
#include "core/RunState.h"
#include "core/Text.h"

namespace mrv {

// The label before the notice is first shown (a language file may change it).
inline constexpr TextView kStopNoticeDefault = u"Please, Stop Index";
// Fixed wording, never taken from a language file.
inline constexpr TextView kStopSearchNotice = u"Stop Search, Please";
inline constexpr TextView kStopIndexNotice = u"Stop Index, Please";

// The label for this showing: the index text when an index run is in
// progress (it wins over a search), else the search text while a search
// runs, else the label's current text.
Text stopNoticeText(const RunState& run, TextView currentLabel);

}  // namespace mrv
