// MArrayDataHandle: walks the existing elements of an array attribute in a data block, in
// logical index order.
#pragma once

#include <maya/MArrayDataBuilder.h>
#include <maya/MDataHandle.h>
#include <maya/MStatus.h>

#include <vector>

class MArrayDataHandle {
 public:
  MArrayDataHandle() = default;

  unsigned int elementCount(MStatus* status = nullptr) const;
  // The logical index of the current element.
  unsigned int elementIndex(MStatus* status = nullptr) const;
  // Moves to the element with that logical index; kInvalidParameter when it does not exist.
  MStatus jumpToElement(unsigned int logicalIndex);
  // Moves to the element at that position; kInvalidParameter past the end.
  MStatus jumpToArrayElement(unsigned int physicalIndex);
  // Moves to the next element; kFailure after the last one.
  MStatus next();
  // The current element (evaluated first for inputValue).
  MDataHandle inputValue(MStatus* status = nullptr);
  MDataHandle outputValue(MStatus* status = nullptr);
  MArrayDataBuilder builder(MStatus* status = nullptr);
  MStatus set(const MArrayDataBuilder& builder);
  MStatus setClean();
  MStatus setAllClean() { return setClean(); }

  // Host side.
  MArrayDataHandle(host::Node* node, const host::Attribute* attr, std::vector<int> indices,
                   bool input);

 private:
  host::Node* node_ = nullptr;
  const host::Attribute* attr_ = nullptr;
  std::vector<int> indices_;  // the array plug's indices (its own is -1)
  std::vector<int> elements_;
  unsigned int position_ = 0;
  bool input_ = false;
};
