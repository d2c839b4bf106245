#include <QHash>
#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/BesideThread.h"
#include "indexing/IndexEntry.h"
#include "results/ResultSort.h"

#include <thread>

#include "results/ResultRow.h"

namespace mrv {

namespace {

// Collation keys of many texts in one block: one allocation for all of them.
struct KeyBlock {
  std::vector<uint8_t> bytes;
  std::vector<std::pair<uint64_t, uint32_t>> spans;  // start, length

  uint32_t add(const LineCollator& collator, TextView text) {
    const uint64_t start = bytes.size();
    collator.appendSortKey(text, bytes);
    spans.emplace_back(start, static_cast<uint32_t>(bytes.size() - start));
    return static_cast<uint32_t>(spans.size() - 1);
  }
  void append(const KeyBlock& other) {
    const uint64_t shift = bytes.size();
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    for (auto [start, length] : other.spans)
      spans.emplace_back(start + shift, length);
  }
  // The first eight bytes as one number, zeros after a shorter key: most
  // comparisons end here, without touching the key bytes.
  uint64_t prefix(uint32_t key) const {
    const auto& [start, length] = spans[key];
    uint64_t p = 0;
    for (uint32_t i = 0; i < 8; ++i)
      p = (p << 8) | (i < length ? bytes[start + i] : 0u);
    return p;
  }
  int compare(uint32_t a, uint32_t b) const {
    const auto& [sa, la] = spans[a];
    const auto& [sb, lb] = spans[b];
    const int c = std::memcmp(bytes.data() + sa, bytes.data() + sb, std::min(la, lb));
    if (c != 0)
      return c;
    return la < lb ? -1 : (la > lb ? 1 : 0);
  }
};

constexpr size_t kCancelCheckRows = 4096;

class SortReader {
public:
  explicit SortReader(const ResultSortInput& in) : in_(in) {}

  TextView name(const ResultRecord& r) const {
    const TextView line = r.segment < in_.singleLines.size() && !in_.singleLines[r.segment].empty()
                              ? in_.singleLines[r.segment][r.line]
                              : in_.segments[r.segment]->batchLines[r.line];
    return IndexLineView(line).name();
  }
  TextView folder(const ResultRecord& r) const {
    if (r.folder == kNoResultFolder)
      return {};
    const ResultSegment& s = *in_.segments[r.segment];
    if (s.single)
      return in_.singleFolders[r.segment][r.folder];
    return s.folders.pathAt(r.folder);
  }

private:
  const ResultSortInput& in_;
};

}  // namespace

std::vector<uint32_t> resultSortOrder(const ResultSortInput& in, const std::atomic<bool>& cancel) {
  const std::vector<ResultRecord>& records = *in.records;
  const size_t n = records.size();
  const bool descending = in.descending;
  // Equal rows keep their order, in either direction.
  struct Item {
    uint64_t value;
    uint32_t key;
    uint32_t row;
  };
  std::vector<Item> items(n);
  KeyBlock keys;
  const SortReader reader(in);

  if (in.key == ResultSortKey::Size || in.key == ResultSortKey::Date) {
    for (size_t i = 0; i < n; ++i) {
      // Offset so that signed values order as unsigned ones.
      const int64_t v = in.key == ResultSortKey::Size ? records[i].size : records[i].date;
      items[i] = {static_cast<uint64_t>(v) ^ (uint64_t(1) << 63), 0, static_cast<uint32_t>(i)};
    }
  } else {
    LineCollator collator;
    if (in.key == ResultSortKey::Database) {
      std::vector<int64_t> bySegment(in.segments.size(), -1);
      for (size_t i = 0; i < n; ++i) {
        int64_t& k = bySegment[records[i].segment];
        if (k < 0)
          k = keys.add(collator, in.segments[records[i].segment]->title);
        items[i].key = static_cast<uint32_t>(k);
      }
    } else if (in.key == ResultSortKey::Folder) {
      // One key per distinct folder: rows share few of them.
      QHash<quint64, uint32_t> byFolder;
      for (size_t i = 0; i < n; ++i) {
        if (i % kCancelCheckRows == 0 && cancel.load(std::memory_order_relaxed))
          return {};
        const ResultRecord& r = records[i];
        const quint64 id = (quint64(r.segment) << 32) | r.folder;
        auto it = byFolder.find(id);
        if (it == byFolder.end())
          it = byFolder.insert(id, keys.add(collator, reader.folder(r)));
        items[i].key = it.value();
      }
    } else {
      // One key per row: both halves of the list are keyed at once, each
      // with a collator of its own (a collator serves one thread).
      const auto keyRange = [&](const LineCollator& c, KeyBlock& block, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
          if ((i - from) % kCancelCheckRows == 0 && cancel.load(std::memory_order_relaxed))
            return;
          const ResultRecord& r = records[i];
          const TextView name = reader.name(r);
          if (in.key != ResultSortKey::Extension)
            block.add(c, name);
          else if (r.isFolder)
            block.add(c, in.folderLabel);
          else
            block.add(c, extensionOf(name));
        }
      };
      const size_t half = n / 2;
      KeyBlock upper;
      std::thread helper = startBeside([&] {
        const LineCollator own;
        keyRange(own, upper, half, n);
      });
      keyRange(collator, keys, 0, half);
      helper.join();
      if (cancel.load())
        return {};
      keys.append(upper);
      for (size_t i = 0; i < n; ++i)
        items[i].key = static_cast<uint32_t>(i);
    }
    for (size_t i = 0; i < n; ++i) {
      items[i].value = keys.prefix(items[i].key);
      items[i].row = static_cast<uint32_t>(i);
    }
  }
  if (cancel.load())
    return {};

  const bool byKey = in.key != ResultSortKey::Size && in.key != ResultSortKey::Date;
  // A sort replaced by a newer one stops here too, not only while keying:
  // clicks on headers in a row must not leave sorts running on every core.
  struct Cancelled {};
  uint32_t comparisons = 0;
  try {
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if ((++comparisons & 0xFFFF) == 0 && cancel.load(std::memory_order_relaxed))
      throw Cancelled{};
    if (a.value != b.value)
      return descending ? a.value > b.value : a.value < b.value;
    if (byKey && a.key != b.key) {
      const int c = keys.compare(a.key, b.key);
      if (c != 0)
        return descending ? c > 0 : c < 0;
    }
    return a.row < b.row;
  });
  } catch (const Cancelled&) {
    return {};
  }
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i)
    order[i] = items[i].row;
  return order;
}

}  // namespace mrv
