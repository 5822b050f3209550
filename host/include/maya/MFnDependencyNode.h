// MFnDependencyNode: a node's name, type, attributes (static and dynamic), plugs and lock.
#pragma once

#include <maya/MFnBase.h>
#include <maya/MPlug.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class MPxNode;
class MPlugArray;

class MFnDependencyNode : public MFnBase {
 public:
  enum MAttrClass { kLocalDynamicAttr = 1, kNormalAttr, kExtensionAttr, kInvalidAttr };

  MFnDependencyNode() = default;
  explicit MFnDependencyNode(const MObject& node, MStatus* status = nullptr) {
    attach(node, status);
  }
  MFn::Type type() const override { return MFn::kDependencyNode; }

  // Creates a node of a registered type in the current scene and attaches to it; a shape gets
  // a transform of its own. Fails for an unknown type or an invalid name.
  MObject create(const MString& type, MStatus* status = nullptr);
  MObject create(const MString& type, const MString& name, MStatus* status = nullptr);
  MObject create(const MTypeId& typeId, MStatus* status = nullptr);
  MObject create(const MTypeId& typeId, const MString& name, MStatus* status = nullptr);

  MString name(MStatus* status = nullptr) const;
  // Renames; the name is made unique in the scene. Returns the name the node got.
  MString setName(const MString& name, bool createNamespace = false, MStatus* status = nullptr);
  MString typeName(MStatus* status = nullptr) const;
  MTypeId typeId(MStatus* status = nullptr) const;
  // The plug-in object of a plug-in node, or null.
  MPxNode* userNode(MStatus* status = nullptr) const;

  bool hasAttribute(const MString& name, MStatus* status = nullptr) const;
  // The attribute by long or short name; kInvalidParameter when the node has none.
  MObject attribute(const MString& name, MStatus* status = nullptr) const;
  // All attributes (compound children included), static ones first.
  unsigned int attributeCount(MStatus* status = nullptr) const;
  MObject attribute(unsigned int index, MStatus* status = nullptr) const;
  MAttrClass attributeClass(const MObject& attribute, MStatus* status = nullptr) const;
  // Adds a dynamic attribute; fails when a name is taken on the node.
  MStatus addAttribute(const MObject& attribute, MAttrClass type = kLocalDynamicAttr);
  // Removes a dynamic attribute with its values and connections; static ones cannot be removed.
  MStatus removeAttribute(const MObject& attribute, MAttrClass type = kLocalDynamicAttr);

  // The plug "attr", "attr[3]" or "compound[2].child" of this node.
  MPlug findPlug(const MString& name, bool wantNetworkedPlug, MStatus* status = nullptr) const;
  MPlug findPlug(const MString& name, MStatus* status = nullptr) const {
    return findPlug(name, true, status);
  }
  MPlug findPlug(const MObject& attribute, bool wantNetworkedPlug, MStatus* status = nullptr) const;
  MPlug findPlug(const MObject& attribute, MStatus* status = nullptr) const {
    return findPlug(attribute, true, status);
  }
  // Every plug of the node that has a connection.
  MStatus getConnections(MPlugArray& plugs) const;

  // Locked nodes cannot be renamed, reparented or deleted.
  bool isLocked(MStatus* status = nullptr) const;
  MStatus setLocked(bool locked);
  bool isFromReferencedFile(MStatus* status = nullptr) const { return false; }
  bool isDefaultNode(MStatus* status = nullptr) const { return false; }
};
