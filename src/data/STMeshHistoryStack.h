// The undo history of one sculpted mesh: snapshots of its geometry (host mesh data objects) and
// of its mask, stepped back on undo and forward on redo, as long as the host's undo queue.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MObject.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

// A snapshot of a mask: its bits and its weights. The storage is split into fixed-size blocks
// that are immutable once made, so snapshots taken one after another share every block that did
// not change between them (a stroke rarely touches the whole mask), and a snapshot whose bits or
// weights did not change at all shares the whole list of blocks, costing one pointer.
class STVertexMask {
 public:
  static constexpr std::size_t kBlockSize = 4096;

  STVertexMask() = default;
  STVertexMask(const std::vector<bool>& bits, const std::vector<double>& weights);
  // The same content; blocks equal to `previous`'s at the same place are shared, not copied.
  STVertexMask(const std::vector<bool>& bits, const std::vector<double>& weights,
               const STVertexMask& previous);

  std::vector<bool> bits() const;
  std::vector<double> weights() const;
  // Makes `bits` and `weights` hold the mask; arrays of its length get only the blocks that
  // differ written.
  void copyTo(std::vector<bool>& bits, std::vector<double>& weights) const;
  std::size_t bitCount() const { return blocksOf(bits_).size; }
  std::size_t weightCount() const { return blocksOf(weights_).size; }

  // Blocks equal to `other`'s blocks at the same place are replaced by those, so they are
  // held once. The mask's content does not change.
  void shareUnchangedWith(const STVertexMask& other);

  // Bytes of the blocks not yet in `seen` (which receives them): what a set of masks holds.
  std::size_t storageBytes(std::unordered_set<const void*>& seen) const;
  // Bytes of an unshared copy.
  std::size_t fullBytes() const;

 private:
  template <class T>
  struct Blocks {
    std::vector<std::shared_ptr<const std::vector<T>>> blocks;
    std::size_t size = 0;
  };
  template <class T>
  static Blocks<T> split(const std::vector<T>& values, const Blocks<T>* previous = nullptr);
  template <class T>
  static void join(const Blocks<T>& from, std::vector<T>& into);
  template <class T>
  static void share(Blocks<T>& mine, const Blocks<T>& theirs);
  // The list `made`, or `previous` itself when it holds the very same blocks.
  template <class T>
  static std::shared_ptr<const Blocks<T>> keep(Blocks<T> made,
                                               const std::shared_ptr<const Blocks<T>>& previous);
  template <class T>
  static const Blocks<T>& blocksOf(const std::shared_ptr<const Blocks<T>>& list) {
    static const Blocks<T> none;
    return list ? *list : none;
  }

  std::shared_ptr<const Blocks<bool>> bits_;  // null for an empty mask
  std::shared_ptr<const Blocks<double>> weights_;
};

// One snapshot: a full copy of the mesh (never edited once taken), the mesh it belongs to, and
// its mask.
struct STMeshHistory {
  MObject meshData;
  MDagPath dagPath;
  STVertexMask mask;
};

class STMeshHistoryStack {
 public:
  // The initial values, then the limits of the host's undo queue.
  STMeshHistoryStack();

  std::vector<STMeshHistory> entries;  // oldest first
  int32_t index = 0;                   // last pushed or restored; -1 is before the first
  int32_t maxSize = 50;
  bool infinite = false;
  int32_t lastStep = 0;  // 0 after a push, 1 after apply-previous, 2 after apply-next

  // Reads "undoInfo -q -infinity" and "undoInfo -q -length" into `infinite` and `maxSize`.
  void syncUndoSizeToMayaSettings();
  // Drops the undone snapshots, appends one of the mesh at `path` with `mask`, and trims the
  // oldest ones to `maxSize` unless `infinite`.
  void pushMeshHistory(const MDagPath& path, const STVertexMask& mask);
  // The same with the mask given as the record holds it; the snapshot's mask shares the
  // blocks that did not change since the newest snapshot kept.
  void pushMeshHistory(const MDagPath& path, const std::vector<bool>& bits,
                       const std::vector<double>& weights);
  // Steps forward and restores that snapshot into its mesh; its mask goes to `mask`, and the
  // snapshot's mesh data to `restored` when given (a null object when the mesh refused its
  // positions). Fails on an empty history.
  MStatus applyNextMeshHistory(STVertexMask& mask, MObject* restored = nullptr);
  // Restores the snapshot at the current position and steps back; its mask goes to `mask`, its
  // mesh data to `restored` as above. Fails, changing nothing, when there is nothing before the
  // current position.
  MStatus applyPrevMeshHistory(STVertexMask& mask, MObject* restored = nullptr);

 private:
  // Drops the snapshots after the current position (the steps the user undid).
  void dropUndone();
  // Appends the snapshot, then trims and sets the position.
  void append(STMeshHistory snapshot);
  void restore(const STMeshHistory& snapshot, STVertexMask& mask, MObject* restored) const;
};
