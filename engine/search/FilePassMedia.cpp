/*
 * Tests one file against music or photo criteria. The prepare functions normalise the typed
 * criteria once, in the same way the tests normalise the file's values, so each test only does
 * substring searches and numeric range checks. musicTest reads the ID3v1 and ID3v2 tags of the
 * file; photoTest reads its EXIF values, checks Make and Model, five ranges through
 * photoRangeHolds and evaluatePhotoExpression, then Flash. An exception thrown while reading makes
 * either test false.
 */
#include "search/FilePassMedia.h"

#include <exception>
#include <utility>

#include "metadata/Mp3FileUtils.h"
#include "metadata/dEXIF.h"
#include "search/FilePassExpression.h"

namespace mrv {
namespace {

// Only ASCII A-Z are folded ('A', 65, plus 32 is 'a', 97); Windows-1252 letters above 127 stay as
// they are, so "É" does not match "é".
std::string lowerAsciiLetters(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

// photoTest folds the EXIF values the same way (trim, then A-Z lowered), so criterion and value
// meet in one form.
std::string photoText(const Text& typed) { return lowerAsciiLetters(trimmedAscii(toWindows1252(typed))); }

PreparedPhotoRange photoRange(const PhotoRange& typed) { return {photoText(typed.Min), photoText(typed.Max)}; }

bool contains(const Text& haystack, const Text& needle)
{
    // An empty criterion matches every field, so a criterion left unset never excludes a file.
    return needle.empty() || haystack.find(needle) != Text::npos;
}

}  // namespace

PreparedMp3Criteria prepareMp3Criteria(const Mp3Criteria& typed)
{
    // The same folding musicTest applies to the tag fields, so a criterion and its field compare
    // in one form.
    auto prep = [](const Text& t) { return lowered(trimmed(t)); };
    return {prep(typed.Title), prep(typed.Artist), prep(typed.Album),
            prep(typed.Year),  prep(typed.Genre),  prep(typed.Comment)};
}

PreparedPhotoCriteria preparePhotoCriteria(const PhotoCriteria& typed)
{
    PreparedPhotoCriteria p;
    p.Make = photoText(typed.Make);
    p.Model = photoText(typed.Model);
    p.FNumber = photoRange(typed.FNumber);
    p.ExposureTime = photoRange(typed.ExposureTime);
    p.FocalLength = photoRange(typed.FocalLength);
    p.FocalLengthIn35mmFilm = photoRange(typed.FocalLengthIn35mmFilm);
    p.ISOSpeedRatings = photoRange(typed.ISOSpeedRatings);
    // The choice is one of "Off", "On", "On/Off"; kept as typed (not folded).
    p.Flash = trimmedAscii(toWindows1252(typed.Flash));
    return p;
}

bool musicTest(const std::string& fsPath, const PreparedMp3Criteria& criteria)
{
    // The fields start empty, so a file with only an ID3v2 tag is tested on that tag's text alone.
    Text fields[6];
    try {
        const FileBytes file = FileBytes::open(fsPath);
        if (!file.isOpen()) return false;
        auto prep = [](const Text& t) { return lowered(trimmed(t)); };
        TID3v1Tag v1;
        const bool hasV1 = v1.read(file);
        if (hasV1) {
            fields[0] = prep(v1.Title());
            fields[1] = prep(v1.Artist());
            fields[2] = prep(v1.Album());
            fields[3] = prep(v1.Year());
            fields[4] = prep(v1.Genre());
            fields[5] = prep(v1.Comment());
        }
        TID3v2Tag v2;
        const bool hasV2 = v2.read(file);
        if (hasV2) {
            // The v2 text is appended without a separator, so a criterion can match across the
            // join: a v1 title "ab" and a v2 title "cd" give "abcd", which contains "bc".
            fields[0] += prep(v2.Title());
            fields[1] += prep(v2.Artist());
            fields[2] += prep(v2.Album());
            fields[3] += prep(v2.Year());
            fields[4] += prep(v2.Genre());
            fields[5] += prep(v2.Comment());
        }
        if (!hasV1 && !hasV2) return false;
    } catch (const std::exception&) {
        return false;  // a tag that cannot be read counts as no tag
    }
    return contains(fields[0], criteria.Title) && contains(fields[1], criteria.Artist)
           && contains(fields[2], criteria.Album) && contains(fields[3], criteria.Year)
           && contains(fields[4], criteria.Genre) && contains(fields[5], criteria.Comment);
}

bool photoRangeHolds(const PreparedPhotoRange& range, std::string_view value)
{
    // A range with neither bound accepts the photo even when it records no value for that field.
    if (range.Min.empty() && range.Max.empty()) return true;
    const auto v = evaluatePhotoExpression(value);
    if (!v) return false;
    std::optional<double> lo, hi;
    // The bound is evaluated inside the condition; a set bound without a value fails the range.
    if (!range.Min.empty() && !(lo = evaluatePhotoExpression(range.Min))) return false;
    if (!range.Max.empty() && !(hi = evaluatePhotoExpression(range.Max))) return false;
    // Reversed bounds are swapped: Min "200", Max "100" becomes 100 to 200.
    if (lo && hi && *lo > *hi) std::swap(lo, hi);
    // Both bounds are inclusive: with Min "1/250" and Max "1/60", an ExposureTime of "1/125" gives
    // 0.004 <= 0.008 <= about 0.0167 and holds.
    return (!lo || *lo <= *v) && (!hi || *v <= *hi);
}

bool photoTest(const std::string& fsPath, const PreparedPhotoCriteria& criteria)
{
    try {
        TimgData data;
        data.ProcessFile(fsPath);
        // Values are only trimmed here: the ranges parse them as they are, and has lowers them for
        // the text criteria.
        auto value = [&](std::string_view name) { return trimmedAscii(data.lookup(name)); };
        auto has = [](const std::string& v, const std::string& c) {
            return c.empty() || lowerAsciiLetters(v).find(c) != std::string::npos;
        };
        if (!has(value("Make"), criteria.Make) || !has(value("Model"), criteria.Model)) return false;
        if (!photoRangeHolds(criteria.FNumber, value("FNumber"))) return false;
        if (!photoRangeHolds(criteria.ExposureTime, value("ExposureTime"))) return false;
        if (!photoRangeHolds(criteria.FocalLength, value("FocalLength"))) return false;
        if (!photoRangeHolds(criteria.FocalLengthIn35mmFilm, value("FocalLengthin35mmFilm"))) return false;
        if (!photoRangeHolds(criteria.ISOSpeedRatings, value("ISOSpeedRatings"))) return false;
        // "Indifferent" takes every photo, also those that record no flash
        // at all (most scanned or edited pictures); "Fired On" and "Fired
        // Off" need the value.
        if (criteria.Flash == toUtf8(flash_choice::Indifferent)) return true;
        const std::string flash = value("Flash");
        // The choice is searched for the value, not the other way round: a value of "Off" occurs
        // in "On/Off" and "Off" but not in "On"; an empty value never matches.
        return !flash.empty() && criteria.Flash.find(flash) != std::string::npos;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace mrv
