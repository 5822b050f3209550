// STPSTrackedArray: a per-vertex array with a reset value whose reset costs nothing per entry.
// Each entry carries the reset generation it was last written in; an entry of an older
// generation reads as the reset value. Used for the accumulation, the touched marks and the
// per-dab displacements of a mesh record, which a dab writes for the vertices under the brush
// and which reset at every dab or stroke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

template <class T>
class STPSTrackedArray {
 public:
  // Bools are held one per byte so that an entry can be handed out for writing.
  using Stored = std::conditional_t<std::is_same_v<T, bool>, uint8_t, T>;

  explicit STPSTrackedArray(T resetValue = T()) : resetValue_(resetValue) {}

  // n entries, every one at the reset value; nothing counts as written.
  void assign(std::size_t n) {
    entries_.assign(n, Entry{stored(resetValue_), 0});
    generation_ = 1;
    written_.clear();
    ++resets_;
  }
  std::size_t size() const { return entries_.size(); }
  unsigned length() const { return unsigned(entries_.size()); }

  T operator[](std::size_t i) const {
    const Entry& e = entries_[i];
    return e.generation == generation_ ? T(e.value) : resetValue_;
  }
  // Entry i for writing; it is reset by the next reset().
  Stored& edit(std::size_t i) { return edit(i, written_); }
  void set(std::size_t i, T value) { edit(i) = stored(value); }
  // As edit(), but a first write since the reset is noted in `firstWrites` instead of the
  // array's own list: threads writing disjoint entries each keep a list, and noteWritten() adds
  // the lists in a fixed order afterwards.
  Stored& edit(std::size_t i, std::vector<int32_t>& firstWrites) {
    Entry& e = entries_[i];
    if (e.generation != generation_) {
      e.generation = generation_;
      e.value = stored(resetValue_);
      firstWrites.push_back(int32_t(i));
    }
    return e.value;
  }
  void noteWritten(std::span<const int32_t> ids) {
    written_.insert(written_.end(), ids.begin(), ids.end());
  }

  // Every entry written since the last reset reads as the reset value again.
  void reset() {
    written_.clear();
    ++resets_;
    if (++generation_ != 0) return;
    // The generation counter came round: the stale generations must not come back.
    for (Entry& e : entries_) e = Entry{stored(resetValue_), 0};
    generation_ = 1;
  }
  // How many resets and assigns the array has seen: what was written stays while it stays.
  uint64_t resetCount() const { return resets_; }
  // Entries written since the last reset, in the order of their first write.
  std::span<const int32_t> written() const { return written_; }

  std::size_t heapBytes() const {
    return entries_.capacity() * sizeof(Entry) + written_.capacity() * sizeof(int32_t);
  }

 private:
  static Stored stored(T value) { return Stored(value); }
  struct Entry {
    Stored value;
    uint32_t generation;  // the reset generation of the last write
  };
  T resetValue_;
  uint32_t generation_ = 1;
  uint64_t resets_ = 0;
  std::vector<Entry> entries_;
  std::vector<int32_t> written_;
};
