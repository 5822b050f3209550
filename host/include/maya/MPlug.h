// MPlug: one attribute of one node, e.g. "pPlane1.translateX" or "deformer1.input[0].inputGeometry".
// Reading a plug evaluates it first (a destination fetches its source, an output is computed).
#pragma once

#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <memory>
#include <vector>

class MPlugArray;
class MIntArray;

namespace host {
class Node;
class Attribute;
}  // namespace host

class MPlug {
 public:
  MPlug() = default;
  // The plug of `attribute` on `node` (null when the node lacks the attribute).
  MPlug(const MObject& node, const MObject& attribute);

  bool isNull(MStatus* status = nullptr) const { return !node_ || !attr_; }
  MObject node(MStatus* status = nullptr) const;
  MObject attribute(MStatus* status = nullptr) const;

  // "node.attr[3].child" with long attribute names.
  MString name(MStatus* status = nullptr) const;
  // The attribute part, short names by default ("ip[0].ig"); with the node name when asked.
  MString partialName(bool includeNodeName = false, bool includeNonMandatoryIndices = false,
                      bool includeInstancedIndices = false, bool useAlias = false,
                      bool useFullAttributePath = false, bool useLongNames = false,
                      MStatus* status = nullptr) const;
  MString info(MStatus* status = nullptr) const { return name(status); }

  // Arrays (multi attributes) and their elements, by logical index (the index in the name) or
  // physical index (the position among the existing elements, in index order).
  bool isArray(MStatus* status = nullptr) const;
  bool isElement(MStatus* status = nullptr) const;
  bool isCompound(MStatus* status = nullptr) const;
  bool isChild(MStatus* status = nullptr) const;
  unsigned int logicalIndex(MStatus* status = nullptr) const;
  MPlug elementByLogicalIndex(unsigned int index, MStatus* status = nullptr) const;
  MPlug elementByPhysicalIndex(unsigned int index, MStatus* status = nullptr) const;
  MPlug operator[](unsigned int logicalIndex) const { return elementByLogicalIndex(logicalIndex); }
  // The element with a connection at that position among the connected elements.
  MPlug connectionByPhysicalIndex(unsigned int index, MStatus* status = nullptr) const;
  unsigned int numElements(MStatus* status = nullptr) const;
  unsigned int evaluateNumElements(MStatus* status = nullptr) const { return numElements(status); }
  unsigned int numConnectedElements(MStatus* status = nullptr) const;
  // The logical indices of the existing elements, ascending; returns their number.
  unsigned int getExistingArrayAttributeIndices(MIntArray& indices,
                                                MStatus* status = nullptr) const;
  // The array plug an element belongs to.
  MPlug array(MStatus* status = nullptr) const;

  // Compounds.
  unsigned int numChildren(MStatus* status = nullptr) const;
  MPlug child(unsigned int index, MStatus* status = nullptr) const;
  MPlug child(const MObject& attribute, MStatus* status = nullptr) const;
  MPlug parent(MStatus* status = nullptr) const;

  // Values (0, false, "" or a null object when the plug holds something else).
  bool asBool(MStatus* status = nullptr) const;
  char asChar(MStatus* status = nullptr) const;
  short asShort(MStatus* status = nullptr) const;
  int asInt(MStatus* status = nullptr) const;
  float asFloat(MStatus* status = nullptr) const;
  double asDouble(MStatus* status = nullptr) const;
  MString asString(MStatus* status = nullptr) const;
  MObject asMObject(MStatus* status = nullptr) const;
  MMatrix asMatrix(MStatus* status = nullptr) const;

  // Setting fails (nothing changes) for a locked plug, with a message naming it.
  MStatus setValue(bool value);
  MStatus setValue(char value);
  MStatus setValue(short value);
  MStatus setValue(int value);
  MStatus setValue(float value);
  MStatus setValue(double value);
  MStatus setValue(const MString& value);
  MStatus setValue(const char* value) { return setValue(MString(value)); }
  MStatus setValue(const MObject& data);
  MStatus setValue(const MMatrix& value);
  MStatus setBool(bool value) { return setValue(value); }
  MStatus setShort(short value) { return setValue(value); }
  MStatus setInt(int value) { return setValue(value); }
  MStatus setFloat(float value) { return setValue(value); }
  MStatus setDouble(double value) { return setValue(value); }
  MStatus setString(const MString& value) { return setValue(value); }
  MStatus setMObject(const MObject& value) { return setValue(value); }

  // Connections.
  bool isConnected(MStatus* status = nullptr) const;
  bool isDestination(MStatus* status = nullptr) const;
  bool isSource(MStatus* status = nullptr) const;
  // The plugs this one is connected to: its source (asDst) and its destinations (asSrc).
  bool connectedTo(MPlugArray& plugs, bool asDst, bool asSrc, MStatus* status = nullptr) const;
  // The source of this destination, or a null plug.
  MPlug source(MStatus* status = nullptr) const;
  bool destinations(MPlugArray& plugs, MStatus* status = nullptr) const;

  // Locks.
  bool isLocked(MStatus* status = nullptr) const;
  MStatus setLocked(bool locked);
  bool isKeyable(MStatus* status = nullptr) const;
  bool isNetworked(MStatus* status = nullptr) const { return isConnected(status); }

  bool operator==(const MPlug& other) const;
  bool operator!=(const MPlug& other) const { return !(*this == other); }
  bool operator==(const MObject& attribute) const { return this->attribute() == attribute; }
  bool operator!=(const MObject& attribute) const { return !(*this == attribute); }

  // Host side.
  MPlug(std::shared_ptr<host::Node> node, std::shared_ptr<host::Attribute> attribute,
        std::vector<int> indices)
      : node_(std::move(node)), attr_(std::move(attribute)), indices_(std::move(indices)) {}
  const std::shared_ptr<host::Node>& hostNode() const { return node_; }
  const std::shared_ptr<host::Attribute>& hostAttribute() const { return attr_; }
  const std::vector<int>& indices() const { return indices_; }

 private:
  std::shared_ptr<host::Node> node_;
  std::shared_ptr<host::Attribute> attr_;
  std::vector<int> indices_;
};
