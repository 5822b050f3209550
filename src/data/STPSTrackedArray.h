// STPSTrackedArray: a per-vertex array with a reset value that remembers which entries were
// written, so resetting it costs what was written since the last reset, not the vertex count.
// Used for the accumulation, the touched marks and the per-dab displacements of a mesh record.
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
    values_.assign(n, Stored(resetValue_));
    listed_.assign(n, false);
    written_.clear();
  }
  std::size_t size() const { return values_.size(); }
  unsigned length() const { return unsigned(values_.size()); }

  T operator[](std::size_t i) const { return T(values_[i]); }
  // Entry i for writing; it is reset by the next reset().
  Stored& edit(std::size_t i) {
    if (!listed_[i]) {
      listed_[i] = true;
      written_.push_back(int32_t(i));
    }
    return values_[i];
  }
  void set(std::size_t i, T value) { edit(i) = Stored(value); }

  // Every entry written since the last reset goes back to the reset value.
  void reset() {
    for (const int32_t i : written_) {
      values_[std::size_t(i)] = Stored(resetValue_);
      listed_[std::size_t(i)] = false;
    }
    written_.clear();
  }
  // Entries written since the last reset, in the order of their first write.
  std::span<const int32_t> written() const { return written_; }
  // The entries as a read-only span (size() of them).
  std::span<const Stored> values() const { return values_; }

  std::size_t heapBytes() const {
    return values_.capacity() * sizeof(Stored) + listed_.capacity() / 8 +
           written_.capacity() * sizeof(int32_t);
  }

 private:
  T resetValue_;
  std::vector<Stored> values_;
  std::vector<bool> listed_;
  std::vector<int32_t> written_;
};
