#include "indexing/FolderTable.h"

#include <bit>

#include "core/LineScan.h"
#include "indexing/IndexEntry.h"

namespace mrv {

void appendFolderLine(Text& out, int64_t number, TextView path) {
    appendFolderNumber(out, number);
    out.push_back(u'/');
    out.append(path);
}

bool splitFolderLine(TextView line, FolderLineFields& out) {
    size_t slash = line.find(u'/');
    if (slash == TextView::npos) return false;
    out.number = line.substr(0, slash);
    out.path = line.substr(slash + 1);
    return true;
}

void FolderTable::clear() {
    file_.reset();
    fileText_ = nullptr;
    owned_.reset();
    lines_.clear();
    canonical_ = true;
    byNumber_.clear();
    mapBuilt_ = false;
}

bool FolderTable::addLine(TextView line) {
    FolderLineFields f;
    if (!splitFolderLine(line, f)) return false;
    add(f.number, f.path);
    return true;
}

void FolderTable::add(TextView number, TextView path) {
    if (file_) {
        // Lines added to a mapped table go behind a copy of its text.
        owned_ = std::make_shared<Text>(fileText_, fileText_ + (lines_.empty() ? 0 : lines_.back().at +
                                                                                   lines_.back().numberLength + 1 +
                                                                                   lines_.back().pathLength));
        file_.reset();
        fileText_ = nullptr;
    } else if (!owned_) {
        owned_ = std::make_shared<Text>();
    } else if (owned_.use_count() > 1) {
        owned_ = std::make_shared<Text>(*owned_);  // a copy of the table shares it: copy on write
    }
    const uint64_t at = owned_->size();
    owned_->append(number);
    owned_->push_back(u'/');
    owned_->append(path);
    addSpan(at, TextView(owned_->data() + at, number.size() + 1 + path.size()));
    byNumber_.clear();
    mapBuilt_ = false;
}

void FolderTable::addSpan(uint64_t at, TextView line) {
    const size_t slash = line.find(u'/');
    Line l;
    l.at = at;
    l.numberLength = static_cast<uint32_t>(slash);
    l.pathLength = static_cast<uint32_t>(line.size() - slash - 1);
    lines_.push_back(l);
    if (canonical_ && numberAt(lines_.size() - 1) != folderNumberText(static_cast<int64_t>(lines_.size() - 1)))
        canonical_ = false;
}

size_t FolderTable::indexOf(TextView numberText) const {
    if (canonical_) {
        // Line k holds exactly folderNumberText(k), so the number's value is
        // its line, and no two lines share a text.
        int64_t k = 0;
        if (!parseInt64(numberText, k) || k < 0 || static_cast<uint64_t>(k) >= lines_.size()) return npos;
        return numberAt(static_cast<size_t>(k)) == numberText ? static_cast<size_t>(k) : npos;
    }
    if (!mapBuilt_) {
        byNumber_.reserve(lines_.size());
        for (size_t i = 0; i < lines_.size(); ++i) byNumber_.emplace(numberAt(i), i);  // first wins
        mapBuilt_ = true;
    }
    const auto it = byNumber_.find(numberText);
    return it == byNumber_.end() ? npos : it->second;
}

FolderTable folderTableFromLines(const Lines& lines) {
    FolderTable table;
    for (const Text& line : lines) table.addLine(line);
    return table;
}

Status readFolderTable(const std::string& path, FolderTable& table) {
    table.clear();
    std::shared_ptr<const MappedFile> file;
    Status s = MappedFile::open(path, file, MappedFile::Access::Random);
    if (!s) return s;
    const std::string_view bytes = file->bytes();
    if (std::endian::native != std::endian::little || bytes.size() % 2 != 0 || !bytes.starts_with("\xFF\xFE")) {
        table = folderTableFromLines(decodeTextLines(bytes));
        return s;
    }
    // The file's own bytes are the text: lines between CR and LF.
    const auto* text = reinterpret_cast<const char16_t*>(bytes.data());
    const size_t units = bytes.size() / 2;
    table.file_ = file;
    table.fileText_ = text;
    table.lines_.reserve(units / 48);  // the usual folder line is longer than that
    for (size_t at = 1; at < units;) {
        const size_t end = findLineEnd(text, at, units);
        const TextView line(text + at, end - at);
        if (line.find(u'/') != TextView::npos) table.addSpan(at, line);
        at = end + 1;
    }
    return s;
}

}  // namespace mrv
