// STPSSparseArray: a per-vertex array that reads as its reset value except at the few entries
// written since the last reset, held as a list of those entries and their values in the order
// they were written. A write appends to the list (no per-vertex store), a reset forgets what
// was written, and the per-vertex index that reads need is made at the first read after a
// write. Used for the per-dab displacements of a mesh record, which every dab writes for the
// vertices it moves and few ever read. Lists made by threads apart can be taken over whole and
// are copied in only when the array is next read or written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

template <class T>
class STPSSparseArray {
 public:
  explicit STPSSparseArray(T resetValue = T()) : resetValue_(resetValue) {}

  // n entries, every one at the reset value.
  void assign(std::size_t n) {
    size_ = n;
    ids_.clear();
    values_.clear();
    place_.clear();
    recycle();
    indexed_ = true;
  }
  std::size_t size() const { return size_; }
  unsigned length() const { return unsigned(size_); }

  // Entry i (i < size()) is `value` until the next reset.
  void set(std::size_t i, const T& value) {
    if (!pending_.empty()) [[unlikely]]
      takePending();
    push(i, value);
  }
  // Entries written elsewhere (ids[k] took values[k]), as if set in that order.
  void append(std::span<const int32_t> ids, std::span<const T> values) {
    takePending();
    appendRuns(ids, values);
  }
  // As append(ids, values), without copying them now: the lists are swapped for empty ones
  // (with the room of lists taken over before, so that a thread handing over its lists dab
  // after dab gets its own back) and copied in at the next read or write.
  void adopt(std::vector<int32_t>& ids, std::vector<T>& values) {
    if (ids.empty()) return;
    Lists lists;
    if (!spare_.empty()) {
      lists = std::move(spare_.back());
      spare_.pop_back();
    }
    lists.ids.swap(ids);
    lists.values.swap(values);
    pending_.push_back(std::move(lists));
    indexed_ = false;
  }

  T operator[](std::size_t i) const {
    index();
    if (place_.empty()) return resetValue_;  // nothing written since the assign
    const uint32_t place = place_[i];
    return place == 0 ? resetValue_ : values_[place - 1];
  }
  // Entries written since the last reset, each once, in the order of their first write.
  std::span<const int32_t> written() const {
    index();
    return ids_;
  }

  // Every entry reads as the reset value again; costs the entries written and indexed (lists
  // taken over and never read cost nothing per entry).
  void reset() {
    if (!place_.empty())
      for (const int32_t i : ids_) place_[std::size_t(i)] = 0;
    ids_.clear();
    values_.clear();
    recycle();
    indexed_ = true;
  }

  std::size_t heapBytes() const {
    std::size_t bytes = ids_.capacity() * sizeof(int32_t) + values_.capacity() * sizeof(T) +
                        place_.capacity() * sizeof(uint32_t);
    for (const std::vector<Lists>* all : {&pending_, &spare_})
      for (const Lists& l : *all)
        bytes += l.ids.capacity() * sizeof(int32_t) + l.values.capacity() * sizeof(T);
    return bytes;
  }

 private:
  struct Lists {
    std::vector<int32_t> ids;
    std::vector<T> values;
  };
  void push(std::size_t i, const T& value) const {
    if (!ids_.empty() && ids_.back() == int32_t(i)) {
      values_.back() = value;
      return;
    }
    ids_.push_back(int32_t(i));
    values_.push_back(value);
    indexed_ = false;
  }
  // As push() for each entry in order: each run without the same id twice in a row is copied
  // whole.
  void appendRuns(std::span<const int32_t> ids, std::span<const T> values) const {
    std::size_t k = 0;
    while (k < ids.size()) {
      push(std::size_t(ids[k]), values[k]);  // takes the place of the last entry when the same
      std::size_t end = k + 1;
      while (end < ids.size() && ids[end] != ids[end - 1]) ++end;
      if (end > k + 1) {
        ids_.insert(ids_.end(), ids.begin() + std::ptrdiff_t(k + 1),
                    ids.begin() + std::ptrdiff_t(end));
        values_.insert(values_.end(), values.begin() + std::ptrdiff_t(k + 1),
                       values.begin() + std::ptrdiff_t(end));
        indexed_ = false;
      }
      k = end;
    }
  }
  // The lists taken over, copied in after what was written before them (out of line: set()
  // runs once per moved vertex).
  [[gnu::noinline]] void takePending() const {
    if (pending_.empty()) return;
    for (Lists& l : pending_) appendRuns(l.ids, l.values);
    recycle();
  }
  // Lists taken over are kept, emptied, for the next ones; the first taken over is handed
  // out first.
  void recycle() const {
    for (std::size_t k = pending_.size(); k-- > 0;) {
      pending_[k].ids.clear();
      pending_[k].values.clear();
      spare_.push_back(std::move(pending_[k]));
    }
    pending_.clear();
  }

  // Each written entry's place in the list; an entry written twice keeps its first place and
  // its last value.
  void index() const {
    if (indexed_) return;
    takePending();
    if (place_.size() != size_) place_.assign(size_, 0);
    for (const int32_t i : ids_) place_[std::size_t(i)] = 0;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < ids_.size(); ++k) {
      uint32_t& place = place_[std::size_t(ids_[k])];
      if (place != 0) {
        values_[place - 1] = values_[k];
        continue;
      }
      ids_[kept] = ids_[k];
      values_[kept] = values_[k];
      place = uint32_t(++kept);
    }
    ids_.resize(kept);
    values_.resize(kept);
    indexed_ = true;
  }

  T resetValue_;
  std::size_t size_ = 0;
  // Mutable: reads fold repeated writes and make the index, which changes no value read.
  mutable std::vector<int32_t> ids_;
  mutable std::vector<T> values_;
  mutable std::vector<uint32_t> place_;  // per entry: its place in the list plus one, 0 unwritten
  mutable bool indexed_ = true;
  mutable std::vector<Lists> pending_;  // taken over by adopt(), in order, not yet copied in
  mutable std::vector<Lists> spare_;    // emptied lists with their room, the next to hand out
};
