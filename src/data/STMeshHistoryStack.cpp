// Mesh history: snapshots pushed at stroke start, restored by undo and redo.
#include "data/STMeshHistoryStack.h"

#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MGlobal.h>
#include <maya/MPointArray.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

// --- STVertexMask ------------------------------------------------------------------------

namespace {

using BitIterator = std::vector<bool>::iterator;
using ConstBitIterator = std::vector<bool>::const_iterator;

// Bit ranges compared and copied a word at a time where both start on a word boundary, as every
// block does (libstdc++ keeps a vector<bool>'s bits in whole words from its first bit; elsewhere,
// and for the bits past the last whole word, bit by bit).
bool equalBits(ConstBitIterator a, ConstBitIterator b, std::size_t n) {
#if defined(__GLIBCXX__)
  // A zero offset on both sides means that bit n of one range sits at the same place in its word
  // as bit n of the other, which is what lets raw words be compared.
  if (a._M_offset == 0 && b._M_offset == 0) {
    constexpr std::size_t kWordBits = sizeof(std::_Bit_type) * CHAR_BIT;
    // With 64-bit words, n = 130 gives whole = 2: sixteen bytes go through memcmp and bits 128 and
    // 129 are left to std::equal. The tail can't be compared as a word, because bits past a
    // vector's end have no defined value.
    const std::size_t whole = n / kWordBits;
    if (std::memcmp(a._M_p, b._M_p, whole * sizeof(std::_Bit_type)) != 0) return false;
    const std::ptrdiff_t done = std::ptrdiff_t(whole * kWordBits);
    return std::equal(a + done, a + std::ptrdiff_t(n), b + done);
  }
#endif
  return std::equal(a, a + std::ptrdiff_t(n), b);
}

// Writes exactly n bits, so bits of the destination past the range keep their values. The two
// ranges must not overlap, as memcpy is used.
void copyBits(ConstBitIterator from, std::size_t n, BitIterator to) {
#if defined(__GLIBCXX__)
  if (from._M_offset == 0 && to._M_offset == 0) {
    constexpr std::size_t kWordBits = sizeof(std::_Bit_type) * CHAR_BIT;
    const std::size_t whole = n / kWordBits;
    std::memcpy(to._M_p, from._M_p, whole * sizeof(std::_Bit_type));
    const std::ptrdiff_t done = std::ptrdiff_t(whole * kWordBits);
    std::copy(from + done, from + std::ptrdiff_t(n), to + done);
    return;
  }
#endif
  std::copy(from, from + std::ptrdiff_t(n), to);
}

// Blocks are shared only when their content is identical bit for bit (so -0.0 and 0.0, or two
// NaNs, are told apart as a restore must give back exactly what was stored).
bool sameContent(std::vector<double>::const_iterator first, std::size_t n,
                 const std::vector<double>& block) {
  // The size test comes first so that memcmp never reads past a shorter block, and n == 0 is
  // settled before `first`, which may be an end iterator, is dereferenced.
  return block.size() == n &&
         (n == 0 || std::memcmp(&*first, block.data(), n * sizeof(double)) == 0);
}

bool sameContent(ConstBitIterator first, std::size_t n, const std::vector<bool>& block) {
  return block.size() == n && equalBits(first, block.begin(), n);
}

std::shared_ptr<const std::vector<double>> makeBlock(std::vector<double>::const_iterator first,
                                                     std::size_t n) {
  return std::make_shared<const std::vector<double>>(first, first + std::ptrdiff_t(n));
}

// The block is filled while still mutable and handed out as pointer to const, since several masks
// may come to hold it.
std::shared_ptr<const std::vector<bool>> makeBlock(ConstBitIterator first, std::size_t n) {
  auto block = std::make_shared<std::vector<bool>>(n);
  copyBits(first, n, block->begin());
  return block;
}

// Writes `block` at `at` unless that part of `into` holds it already.
void writeBlock(const std::vector<double>& block, std::vector<double>::iterator at) {
  if (!block.empty() && std::memcmp(&*at, block.data(), block.size() * sizeof(double)) != 0)
    std::memcpy(&*at, block.data(), block.size() * sizeof(double));
}

void writeBlock(const std::vector<bool>& block, BitIterator at) {
  if (!equalBits(at, block.begin(), block.size())) copyBits(block.begin(), block.size(), at);
}

}  // namespace

// Cuts the values into runs of kBlockSize, the last one possibly shorter, and reuses the block at
// the same position in `previous` when its content is identical. If the block size were 4, ten
// values would give blocks of 4, 4 and 2; changing value 5 would make a new second block and share
// the other two.
template <class T>
STVertexMask::Blocks<T> STVertexMask::split(const std::vector<T>& values,
                                            const Blocks<T>* previous) {
  Blocks<T> out;
  out.size = values.size();
  for (std::size_t begin = 0, i = 0; begin < values.size(); begin += kBlockSize, ++i) {
    const std::size_t n = std::min(values.size(), begin + kBlockSize) - begin;
    const auto first = values.begin() + std::ptrdiff_t(begin);
    if (previous && i < previous->blocks.size() && sameContent(first, n, *previous->blocks[i])) {
      out.blocks.push_back(previous->blocks[i]);
      continue;
    }
    out.blocks.push_back(makeBlock(first, n));
  }
  return out;
}

template <class T>
void STVertexMask::join(const Blocks<T>& from, std::vector<T>& into) {
  // Of an array as long as the mask, only the blocks that differ are written.
  if (into.size() != from.size) {
    // Clearing first means that a reallocation in resize has no old elements to carry over; the
    // blocks overwrite them anyway.
    into.clear();
    into.resize(from.size);
  }
  auto at = into.begin();
  for (const auto& b : from.blocks) {
    writeBlock(*b, at);
    at += std::ptrdiff_t(b->size());
  }
}

// Swaps pointers only, so the values of `mine` stay the same while its duplicate blocks lose an
// owner. Comparing the pointers first spares blocks already shared a content check.
template <class T>
void STVertexMask::share(Blocks<T>& mine, const Blocks<T>& theirs) {
  const std::size_t n = std::min(mine.blocks.size(), theirs.blocks.size());
  for (std::size_t i = 0; i < n; ++i)
    if (mine.blocks[i] != theirs.blocks[i] &&
        sameContent(mine.blocks[i]->begin(), mine.blocks[i]->size(), *theirs.blocks[i]))
      mine.blocks[i] = theirs.blocks[i];
}

// Compares block pointers, not contents, so it recognises an unchanged mask only after split or
// share has reused the blocks. An unchanged mask then shares the whole block list too.
template <class T>
std::shared_ptr<const STVertexMask::Blocks<T>> STVertexMask::keep(
    Blocks<T> made, const std::shared_ptr<const Blocks<T>>& previous) {
  if (previous && previous->size == made.size && previous->blocks == made.blocks) return previous;
  return std::make_shared<const Blocks<T>>(std::move(made));
}

STVertexMask::STVertexMask(const std::vector<bool>& bits, const std::vector<double>& weights)
    : bits_(std::make_shared<const Blocks<bool>>(split(bits))),
      weights_(std::make_shared<const Blocks<double>>(split(weights))) {}

STVertexMask::STVertexMask(const std::vector<bool>& bits, const std::vector<double>& weights,
                           const STVertexMask& previous)
    : bits_(keep(split(bits, &blocksOf(previous.bits_)), previous.bits_)),
      weights_(keep(split(weights, &blocksOf(previous.weights_)), previous.weights_)) {}

std::vector<bool> STVertexMask::bits() const {
  std::vector<bool> out;
  join(blocksOf(bits_), out);
  return out;
}

std::vector<double> STVertexMask::weights() const {
  std::vector<double> out;
  join(blocksOf(weights_), out);
  return out;
}

void STVertexMask::copyTo(std::vector<bool>& bits, std::vector<double>& weights) const {
  join(blocksOf(bits_), bits);
  join(blocksOf(weights_), weights);
}

// Works on copies of the block lists, because the held lists are const and other masks may share
// them. The copies duplicate pointers, not the stored values.
void STVertexMask::shareUnchangedWith(const STVertexMask& other) {
  Blocks<bool> bits = blocksOf(bits_);
  share(bits, blocksOf(other.bits_));
  bits_ = keep(std::move(bits), other.bits_);
  Blocks<double> weights = blocksOf(weights_);
  share(weights, blocksOf(other.weights_));
  weights_ = keep(std::move(weights), other.weights_);
}

// Passing the same `seen` set through several masks counts a shared block once, for the first mask
// that reaches it. Only block contents are counted, with bits rounded up per block.
std::size_t STVertexMask::storageBytes(std::unordered_set<const void*>& seen) const {
  std::size_t bytes = 0;
  for (const auto& b : blocksOf(bits_).blocks)
    if (seen.insert(b.get()).second) bytes += (b->size() + 7) / 8;
  for (const auto& b : blocksOf(weights_).blocks)
    if (seen.insert(b.get()).second) bytes += b->size() * sizeof(double);
  return bytes;
}

// The cost without any sharing: 10 bits and 10 weights take 2 + 80 = 82 bytes.
std::size_t STVertexMask::fullBytes() const {
  return (bitCount() + 7) / 8 + weightCount() * sizeof(double);
}

// --- STMeshHistoryStack ------------------------------------------------------------------

STMeshHistoryStack::STMeshHistoryStack() { syncUndoSizeToMayaSettings(); }

// When the length query fails, maxSize keeps its former value. A shorter length trims nothing
// here; the next append does that.
void STMeshHistoryStack::syncUndoSizeToMayaSettings() {
  int answer = 0;
  infinite = MGlobal::executeCommand("undoInfo -q -infinity", answer, false, false) && answer != 0;
  int length = 0;
  if (MGlobal::executeCommand("undoInfo -q -length", length, false, false)) maxSize = length;
}

// Runs before a push looks at entries.back(), so the new mask shares with a surviving entry. With
// entries 0 to 3, one undo restores 3 and leaves index at 2, so the next push replaces entry 3.
void STMeshHistoryStack::dropUndone() {
  const int32_t size = int32_t(entries.size());
  if (size > 0 && index >= 0 && index < size - 1)
    entries.erase(entries.begin() + index + 1, entries.end());
}

void STMeshHistoryStack::append(STMeshHistory snapshot) {
  MFnMeshData dataFn;
  snapshot.meshData = dataFn.create();
  MFnMesh copier;
  copier.copy(snapshot.dagPath.node(), snapshot.meshData);
  entries.push_back(std::move(snapshot));

  // The oldest snapshots go first. A maxSize of 0 removes the new one as well, and index then
  // becomes -1.
  if (!infinite)
    while (!entries.empty() && int64_t(entries.size()) > int64_t(maxSize))
      entries.erase(entries.begin());

  // lastStep is 0 after a push, 1 after an undo and 2 after a redo; both apply methods need it to
  // interpret index.
  lastStep = 0;
  index = int32_t(entries.size()) - 1;
}

void STMeshHistoryStack::pushMeshHistory(const MDagPath& path, const STVertexMask& mask) {
  dropUndone();
  STMeshHistory snapshot;
  snapshot.dagPath = path;
  snapshot.mask = mask;
  if (!entries.empty()) snapshot.mask.shareUnchangedWith(entries.back().mask);
  append(std::move(snapshot));
}

// Splitting against the newest entry's mask avoids allocating unchanged blocks at all, where the
// other overload replaces them afterwards.
void STMeshHistoryStack::pushMeshHistory(const MDagPath& path, const std::vector<bool>& bits,
                                         const std::vector<double>& weights) {
  dropUndone();
  STMeshHistory snapshot;
  snapshot.dagPath = path;
  snapshot.mask = entries.empty() ? STVertexMask(bits, weights)
                                  : STVertexMask(bits, weights, entries.back().mask);
  append(std::move(snapshot));
}

void STMeshHistoryStack::restore(const STMeshHistory& snapshot, STVertexMask& mask,
                                 MObject* restored) const {
  // Positions and normals come straight from the snapshot's mesh, so the host touches only
  // what differs between it and the mesh now.
  MFnMesh live(snapshot.dagPath);
  const bool taken = bool(live.setPointsFrom(snapshot.meshData));
  live.setNormalsFrom(snapshot.meshData);
  mask = snapshot.mask;
  // A null object tells the caller that the positions were not taken from the snapshot.
  if (restored) *restored = taken ? snapshot.meshData : MObject();
}

// Steps towards the newest snapshot. With three entries and two undos, index is 0 and entry 1 is
// showing; redo moves index to 2 and restores entry 2. At the newest entry it restores that one
// again and succeeds.
MStatus STMeshHistoryStack::applyNextMeshHistory(STVertexMask& mask, MObject* restored) {
  if (entries.empty()) return MStatus::kFailure;
  const int32_t last = int32_t(entries.size()) - 1;
  if (index < last) {
    ++index;
    // After an undo the position is one below the snapshot that undo restored.
    if (lastStep == 1) ++index;
  } else {
    index = last;
  }
  // Needed after a single undo from the top: with three entries index goes from 1 to 3 and is
  // brought back to 2.
  if (index > last) index = last;
  restore(entries[std::size_t(index)], mask, restored);
  lastStep = 2;
  return MStatus::kSuccess;
}

// With three entries, the first undo after a push restores entry 2 and leaves index at 1, the next
// restores entry 1. Undoing entry 0 leaves index at -1, so a further undo fails, changing neither
// the mesh nor the position.
MStatus STMeshHistoryStack::applyPrevMeshHistory(STVertexMask& mask, MObject* restored) {
  if (index < 0 || entries.empty()) return MStatus::kFailure;
  int32_t at = index;
  // After a redo the position is the snapshot that redo restored: undo goes one further back.
  if (lastStep == 2) --at;
  if (at < 0 || at >= int32_t(entries.size())) return MStatus::kFailure;
  restore(entries[std::size_t(at)], mask, restored);
  index = at - 1;
  lastStep = 1;
  return MStatus::kSuccess;
}
