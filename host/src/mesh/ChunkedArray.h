// A fixed-length array stored in copy-on-write chunks: copies share every chunk, and a write
// clones only the chunk it lands in, so a copy after a small edit costs about the edit's size.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>
#include <vector>

namespace host {

template <class T, std::size_t ChunkShift = 10>
class ChunkedArray {
 public:
  static constexpr std::size_t kChunkSize = std::size_t(1) << ChunkShift;
  static constexpr std::size_t kChunkMask = kChunkSize - 1;

  ChunkedArray() = default;
  explicit ChunkedArray(std::size_t n, const T& fill = T{}) { assign(n, fill); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t chunkCount() const { return chunks_.size(); }

  void assign(std::size_t n, const T& fill = T{}) {
    chunks_.clear();
    size_ = n;
    for (std::size_t begin = 0; begin < n; begin += kChunkSize)
      chunks_.push_back(std::make_shared<Chunk>(std::min(kChunkSize, n - begin), fill));
  }

  template <class It>
  void assign(It first, It last) {
    chunks_.clear();
    size_ = std::size_t(last - first);
    for (std::size_t begin = 0; begin < size_; begin += kChunkSize) {
      const std::size_t len = std::min(kChunkSize, size_ - begin);
      chunks_.push_back(std::make_shared<Chunk>(first + begin, first + begin + len));
    }
  }

  const T& operator[](std::size_t i) const {
    assert(i < size_);
    return (*chunks_[i >> ChunkShift])[i & kChunkMask];
  }

  // Writes element i, cloning its chunk first when another array shares it.
  void set(std::size_t i, const T& value) { writable(i >> ChunkShift)[i & kChunkMask] = value; }

  // The elements of chunk c, for reading (c < chunkCount()).
  const T* chunkData(std::size_t c) const { return chunks_[c]->data(); }
  std::size_t chunkLength(std::size_t c) const { return chunks_[c]->size(); }
  // Whether chunk c is shared with another array (a write would clone it).
  bool chunkShared(std::size_t c) const { return chunks_[c].use_count() > 1; }

  // Whether chunk c is the very chunk `other` holds at c (so their contents are equal).
  bool sameChunk(std::size_t c, const ChunkedArray& other) const {
    return chunks_[c] == other.chunks_[c];
  }
  // Chunk c becomes `other`'s chunk c, shared (both arrays have the same length).
  void shareChunk(std::size_t c, const ChunkedArray& other) { chunks_[c] = other.chunks_[c]; }

  // Chunk c for writing, cloned first when shared.
  T* writableChunk(std::size_t c) { return writable(c).data(); }

  // Bytes this array owns alone (chunks not shared with another array, plus the chunk table).
  std::size_t unsharedBytes() const {
    std::size_t bytes = chunks_.capacity() * sizeof(chunks_[0]);
    for (const auto& c : chunks_)
      if (c.use_count() == 1) bytes += c->size() * sizeof(T);
    return bytes;
  }
  std::size_t fullBytes() const { return size_ * sizeof(T) + chunks_.size() * sizeof(chunks_[0]); }

  std::vector<T> toVector() const {
    std::vector<T> out;
    out.reserve(size_);
    for (const auto& c : chunks_) out.insert(out.end(), c->begin(), c->end());
    return out;
  }

 private:
  using Chunk = std::vector<T>;

  Chunk& writable(std::size_t c) {
    assert(c < chunks_.size());
    if (chunks_[c].use_count() > 1) chunks_[c] = std::make_shared<Chunk>(*chunks_[c]);
    return *chunks_[c];
  }

  std::vector<std::shared_ptr<Chunk>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace host
