// MArrayDataBuilder: adds elements to an array in a data block.
#pragma once

#include <maya/MDataHandle.h>
#include <maya/MStatus.h>

#include <vector>

class MArrayDataBuilder {
 public:
  MArrayDataBuilder() = default;

  // The handle of element `index`, created when missing.
  MDataHandle addElement(unsigned int index, MStatus* status = nullptr);
  // An element after the last existing one.
  MDataHandle addLast(MStatus* status = nullptr);
  MStatus removeElement(unsigned int index);
  unsigned int elementCount(MStatus* status = nullptr) const;

  // Host side.
  MArrayDataBuilder(host::Node* node, const host::Attribute* attr, std::vector<int> indices)
      : node_(node), attr_(attr), indices_(std::move(indices)) {}
  host::Node* hostNode() const { return node_; }

 private:
  host::Node* node_ = nullptr;
  const host::Attribute* attr_ = nullptr;
  std::vector<int> indices_;  // the array plug's indices (its own is -1)
};
