#pragma once
// For a host that keeps only the best few matches of a search (the
// desktop's search shows twenty of the 100 000 names a three-letter term
// takes in a million): the scan asks it about each line before testing the
// line, so most lines are turned away by their name alone, and hands it
// only the accepted lines, which it keeps or drops at once. No match list
// of every match is ever made. Each picker keeps the best of its thread's
// part of the list, so together they hold the best of all, which the host
// picks from the batch as before.
//
// One picker per scan thread (never shared between threads). A line turned
// away before its test is not tested, so a line without its folder goes
// uncounted there.
#include <functional>
#include <memory>

#include "core/Text.h"
#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"

namespace mrv {

class MatchList;

class LinePicker {
public:
    virtual ~LinePicker() = default;
    // Whether the line could still be one of the best: false turns it away
    // untested.
    virtual bool wanted(TextView line) = 0;
    // A line the search accepted.
    virtual void keep(TextView line) = 0;
    // Adds the lines kept, in any order.
    virtual void takeKept(MatchList& out) = 0;
};

// Makes a scan thread's picker for a list of this date layout and the folder
// table the scan reads with it (which outlives the picker).
using LinePickerMaker = std::function<std::unique_ptr<LinePicker>(EntryDateLayout, const FolderTable&)>;

}  // namespace mrv
