/*
 * Keeps the current wording of every interface text in one vector, language texts first and fixed
 * texts after, and finds a text's slot by binary search in the built-in tables. Reads take a
 * shared lock and writes an exclusive one, and setting some texts also updates a linked text or
 * the size unit word.
 */
#include "settings/InterfaceTexts.h"

#include <algorithm>
#include <mutex>

#include "core/Format.h"

namespace mrv {

namespace {

// Position of the id in the store: language texts first, then fixed texts;
// -1 when unknown.
int slotOf(TextId id) {
    // lower_bound needs each table sorted by ascending id; an id not in the table gives -1.
    auto find = [id](std::span<const BuiltInText> table) -> int {
        auto it = std::lower_bound(table.begin(), table.end(), id,
                                   [](const BuiltInText& row, TextId key) { return row.id < key; });
        return it != table.end() && it->id == id ? int(it - table.begin()) : -1;
    };
    if (id.value < kFixedTextBase) return find(languageTextTable());
    int fixed = find(fixedTextTable());
    // Fixed slots follow the language ones: with 500 language texts, fixed row 2 sits at slot 502.
    return fixed < 0 ? -1 : int(languageTextTable().size()) + fixed;
}

std::vector<Text> builtInTexts() {
    std::vector<Text> all;
    all.reserve(languageTextTable().size() + fixedTextTable().size());
    for (const BuiltInText& row : languageTextTable()) all.emplace_back(row.english);
    for (const BuiltInText& row : fixedTextTable()) all.emplace_back(row.english);
    return all;
}

}  // namespace

// Negative ids and ids from kFixedTextBase up are refused, so set() can never overwrite a fixed
// text directly.
bool isLanguageText(TextId id) { return id.value >= 0 && id.value < kFixedTextBase && slotOf(id) >= 0; }

InterfaceTexts::InterfaceTexts(bool drivesSizeUnitWord)
    : current_(builtInTexts()), drivesSizeUnitWord_(drivesSizeUnitWord) {}

Text InterfaceTexts::get(TextId id) const {
    int slot = slotOf(id);
    if (slot < 0) return {};
    std::shared_lock guard(lock_);
    return current_[slot];
}

bool InterfaceTexts::set(TextId id, TextView text) {
    if (!isLanguageText(id)) return false;
    {
        std::unique_lock guard(lock_);
        current_[slotOf(id)] = Text(text);
        // IndexFoundWord is a fixed text, so this line is the only way a language file changes it.
        if (id == texts::IndexFoundPanel) current_[slotOf(texts::IndexFoundWord)] = Text(text);
    }
    if (id == texts::SizeUnitWord && drivesSizeUnitWord_) setSizeUnitWord(text);
    return true;
}

void InterfaceTexts::resetToBuiltIn() {
    {
        std::unique_lock guard(lock_);
        current_ = builtInTexts();
    }
    // get() runs after the exclusive lock is released, because it takes the shared lock itself.
    if (drivesSizeUnitWord_) setSizeUnitWord(get(texts::SizeUnitWord));
}

InterfaceTexts& interfaceTexts() {
    static InterfaceTexts store(true);
    return store;
}

Text uiText(TextId id) { return interfaceTexts().get(id); }

}  // namespace mrv
