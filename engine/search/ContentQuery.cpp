#include "search/ContentQuery.h"

namespace mrv {
namespace {

// Splits at every `separator`: the text before it (trimmed) is the next piece,
// the text after it (trimmed) what remains. Because the remainder is trimmed
// before it is looked at again, a separator at the end adds nothing, while one
// at the start (or two with only blanks between them) gives an empty piece.
std::vector<Text> splitTrimmed(TextView text, char16_t separator)
{
    std::vector<Text> pieces;
    Text rest = trimmed(text);
    while (!rest.empty()) {
        const size_t at = rest.find(separator);
        if (at == Text::npos) {
            pieces.push_back(rest);
            break;
        }
        pieces.push_back(trimmed(TextView(rest).substr(0, at)));
        rest = trimmed(TextView(rest).substr(at + 1));
    }
    return pieces;
}

}  // namespace

ContentQuery parseContentQuery(TextView contentText)
{
    ContentQuery query;
    for (const Text& group : splitTrimmed(contentText, u'/')) {
        std::vector<Text> phrases;
        // Blanks only separate: a piece is never empty here, since runs of
        // blanks are trimmed away before the next split.
        for (Text& phrase : splitTrimmed(group, u' '))
            if (!phrase.empty()) phrases.push_back(std::move(phrase));
        query.groups.push_back(std::move(phrases));
    }
    return query;
}

}  // namespace mrv
