#pragma once
// The texts of an index run, read from the interface-text table now (after a
// language file, its wording). Header-only: the indexing library itself does
// not link the settings library; hosts that link both (the desktop program,
// mrv) call this before a run and after a language change.
#include "indexing/IndexProgress.h"
#include "settings/InterfaceTexts.h"

namespace mrv {

inline IndexTexts indexTextsFromInterface() {
    IndexTexts t;
    t.indexCaption = uiText(texts::IndexCaption);
    t.stopIndexCaption = uiText(texts::StopIndexCaption);
    t.databaseWord = uiText(texts::IndexDatabaseWord);
    t.foundWord = uiText(texts::IndexFoundWord);
    t.sizeWord = uiText(texts::IndexSizeWord);
    t.timeWord = uiText(texts::IndexTimeWord);
    t.cancelMessage = uiText(texts::IndexCancelMessage);
    t.packingMessage = uiText(texts::IndexPackingMessage);
    return t;
}

}  // namespace mrv
