// MDataHandle: one value in a node's data block during compute(). Handles from inputValue()
// evaluate what they read; handles from outputValue() only store.
#pragma once

#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <vector>

namespace host {
class Node;
class Attribute;
}  // namespace host

class MDataHandle {
 public:
  MDataHandle() = default;

  bool isNull() const { return node_ == nullptr; }
  MObject attribute() const;

  // Values (0, false, "" or a null object when the handle holds something else).
  bool asBool() const;
  char asChar() const;
  short asShort() const;
  int asInt() const;
  int asLong() const { return asInt(); }
  float asFloat() const;
  double asDouble() const;
  MString asString() const;
  MMatrix asMatrix() const;
  // The mesh data object held (MFn::kMeshData), or a null object.
  MObject asMesh() const;
  // The data object held (mesh, int array, string data ...), or a null object.
  MObject data() const;

  // Storing: no dirty propagation (the value is the node's own result).
  void set(bool value);
  void set(char value);
  void set(short value);
  void set(int value);
  void set(float value);
  void set(double value);
  void set(const MString& value);
  void set(const MMatrix& value);
  MStatus set(const MObject& data);
  MStatus setMObject(const MObject& data) { return set(data); }
  void setBool(bool value) { set(value); }
  void setShort(short value) { set(value); }
  void setInt(int value) { set(value); }
  void setFloat(float value) { set(value); }
  void setDouble(double value) { set(value); }
  void setString(const MString& value) { set(value); }

  // A child of a compound handle (null handle when `attribute` is not a child).
  MDataHandle child(const MObject& attribute) const;
  // Marks the value up to date.
  MStatus setClean();

  // Host side.
  MDataHandle(host::Node* node, const host::Attribute* attr, std::vector<int> indices, bool input)
      : node_(node), attr_(attr), indices_(std::move(indices)), input_(input) {}
  host::Node* hostNode() const { return node_; }
  const host::Attribute* hostAttribute() const { return attr_; }
  const std::vector<int>& indices() const { return indices_; }

 private:
  host::Node* node_ = nullptr;
  const host::Attribute* attr_ = nullptr;
  std::vector<int> indices_;
  bool input_ = false;
};
