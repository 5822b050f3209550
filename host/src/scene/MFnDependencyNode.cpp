// MFnDependencyNode over host::Node.
#include "scene/Graph.h"
#include "scene/NodeTypes.h"
#include "scene/Scene.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlugArray.h>

#include <set>

namespace {

void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

MStatus noNode() { return MStatus(MS::kInvalidParameter, "No node attached"); }

}  // namespace

namespace {
host::Node* nodeOf(const MObject& object) { return host::objectAs<host::Node>(object); }
}  // namespace

MObject MFnDependencyNode::create(const MString& type, MStatus* status) {
  return create(type, MString(), status);
}

// Makes the node in the current scene and passes no parent. When creation fails, object_ is left
// alone and the set stays on its earlier node.
MObject MFnDependencyNode::create(const MString& type, const MString& name, MStatus* status) {
  MStatus s;
  auto node = host::currentScene().createNode(type.asStdString(), name.asStdString(), nullptr, &s);
  setStatus(status, s);
  if (!node) return MObject();
  object_ = MObject(node);
  return object_;
}

MObject MFnDependencyNode::create(const MTypeId& typeId, MStatus* status) {
  return create(typeId, MString(), status);
}

// Turns the id into a type name and continues through create() by name, so both ways share one
// path. An unknown id ends here with nothing created.
MObject MFnDependencyNode::create(const MTypeId& typeId, const MString& name, MStatus* status) {
  auto type = host::nodeTypes().find(typeId);
  if (!type) {
    setStatus(status, MStatus(MS::kNotFound, "Unknown node type id"));
    return MObject();
  }
  return create(MString(type->name), name, status);
}

MString MFnDependencyNode::name(MStatus* status) const {
  auto* n = nodeOf(object_);
  setStatus(status, n ? MStatus() : noNode());
  return n ? MString(n->name()) : MString();
}

// Returns the name the node holds after the call, whether or not the rename worked, so callers
// should use the result and not assume they got the name they asked for. The unnamed bool has no
// effect.
MString MFnDependencyNode::setName(const MString& name, bool, MStatus* status) {
  auto* n = nodeOf(object_);
  if (!n) {
    setStatus(status, noNode());
    return MString();
  }
  // Renaming is done by the scene, so a node outside one keeps its name and the call reports a
  // failure.
  if (!n->scene()) {
    setStatus(status, MStatus(MS::kFailure, MString(n->name() + " is not in the scene")));
    return MString(n->name());
  }
  setStatus(status, n->scene()->rename(*n, name.asStdString()));
  return MString(n->name());
}

MString MFnDependencyNode::typeName(MStatus* status) const {
  auto* n = nodeOf(object_);
  setStatus(status, n ? MStatus() : noNode());
  return n ? MString(n->typeName()) : MString();
}

MTypeId MFnDependencyNode::typeId(MStatus* status) const {
  auto* n = nodeOf(object_);
  setStatus(status, n ? MStatus() : noNode());
  return n ? n->typeId() : MTypeId();
}

// A null result with a success status means that the node is there but has no user node.
MPxNode* MFnDependencyNode::userNode(MStatus* status) const {
  auto* n = nodeOf(object_);
  setStatus(status, n ? MStatus() : noNode());
  return n ? n->userNode() : nullptr;
}

bool MFnDependencyNode::hasAttribute(const MString& name, MStatus* status) const {
  auto* n = nodeOf(object_);
  setStatus(status, n ? MStatus() : noNode());
  return n && n->findAttribute(name.asStdString()) != nullptr;
}

// Unlike hasAttribute(), which just answers false, this reports a missing attribute as an error.
MObject MFnDependencyNode::attribute(const MString& name, MStatus* status) const {
  auto* n = nodeOf(object_);
  if (!n) {
    setStatus(status, noNode());
    return MObject();
  }
  auto a = n->findAttribute(name.asStdString());
  setStatus(status,
            a ? MStatus()
              : MStatus(MS::kInvalidParameter,
                        MString("No attribute '" + name.asStdString() + "' on " + n->name())));
  return a ? MObject(a) : MObject();
}

unsigned int MFnDependencyNode::attributeCount(MStatus* status) const {
  auto* n = nodeOf(object_);
  setStatus(status, n ? MStatus() : noNode());
  return n ? static_cast<unsigned int>(n->allAttributes().size()) : 0u;
}

// The index runs over the same list that attributeCount() measures, so 0 to count - 1 are valid.
// The list is read anew on each call; an index kept from before attributes were added or removed
// may point elsewhere.
MObject MFnDependencyNode::attribute(unsigned int index, MStatus* status) const {
  auto* n = nodeOf(object_);
  if (!n) {
    setStatus(status, noNode());
    return MObject();
  }
  auto all = n->allAttributes();
  if (index >= all.size()) {
    setStatus(status, MStatus(MS::kInvalidParameter, "Attribute index out of range"));
    return MObject();
  }
  setStatus(status, MStatus());
  return MObject(all[index]);
}

// Tells two classes apart: dynamic attributes and the rest. A detached set, an object that is not
// an attribute and an attribute of some other node all give kInvalidAttr.
MFnDependencyNode::MAttrClass MFnDependencyNode::attributeClass(const MObject& attribute,
                                                                MStatus* status) const {
  auto* n = nodeOf(object_);
  auto* a = host::objectAs<host::Attribute>(attribute);
  if (!n || !a || !n->hasAttribute(a)) {
    setStatus(status, MStatus(MS::kInvalidParameter, "Attribute is not on the node"));
    return kInvalidAttr;
  }
  setStatus(status, MStatus());
  return n->isDynamic(a) ? kLocalDynamicAttr : kNormalAttr;
}

// The class argument has no effect: the attribute is added as a dynamic one.
MStatus MFnDependencyNode::addAttribute(const MObject& attribute, MAttrClass) {
  auto* n = nodeOf(object_);
  if (!n) return noNode();
  auto a = host::sharedObjectAs<host::Attribute>(attribute);
  if (!a) return MStatus(MS::kInvalidParameter, "Not an attribute");
  return n->addDynamicAttribute(a);
}

// Cuts the attribute's connections before removing it, so that no connection is left naming an
// attribute the node no longer has.
MStatus MFnDependencyNode::removeAttribute(const MObject& attribute, MAttrClass) {
  auto* n = nodeOf(object_);
  if (!n) return noNode();
  auto* a = host::objectAs<host::Attribute>(attribute);
  if (!a) return MStatus(MS::kInvalidParameter, "Not an attribute");
  if (!n->isDynamic(a)) return n->removeDynamicAttribute(a);  // reports why
  // Connections of the attribute (or of its children and elements) go first.
  const host::Attribute* top = a->chain().front();
  for (auto& c : host::connectionsOf(*n)) {
    // Connections hold their nodes weakly. The locked pointers keep both nodes alive during the
    // disconnect, and a connection whose node is already gone is passed over.
    auto s = c.source.node.lock();
    auto d = c.destination.node.lock();
    if (!s || !d) continue;
    // The attribute may be at either end, so both are tested. The node has to match as well, since
    // the same attribute at the far end belongs to another node. Comparing the front of the chain
    // makes a plug on a child or element count as its top-level attribute.
    bool ours = (s.get() == n && c.source.key.attr->chain().front() == top) ||
                (d.get() == n && c.destination.key.attr->chain().front() == top);
    if (ours)
      host::disconnectPlugs(host::makePlug(s, c.source.key), host::makePlug(d, c.destination.key));
  }
  return n->removeDynamicAttribute(a);
}

// Needs the shared pointer, not the plain one from nodeOf(), because findPlugOnNode() is handed
// the node itself. The unnamed bool has no effect.
MPlug MFnDependencyNode::findPlug(const MString& name, bool, MStatus* status) const {
  auto node = host::sharedObjectAs<host::Node>(object_);
  if (!node) {
    setStatus(status, noNode());
    return MPlug();
  }
  return host::findPlugOnNode(node, name.asStdString(), status);
}

// Building the plug also does the checking: a null plug is taken to mean that the attribute does
// not belong to the node.
MPlug MFnDependencyNode::findPlug(const MObject& attribute, bool, MStatus* status) const {
  MPlug plug(object_, attribute);
  setStatus(status, plug.isNull() ? MStatus(MS::kInvalidParameter, "Attribute is not on the node")
                                  : MStatus());
  return plug;
}

MStatus MFnDependencyNode::getConnections(MPlugArray& plugs) const {
  plugs.clear();
  auto node = host::sharedObjectAs<host::Node>(object_);
  if (!node) return noNode();
  // Remembers the plugs already listed, so one that has both an incoming and an outgoing
  // connection is appended once. Plugs with inputs come first.
  std::set<host::PlugKey> seen;
  for (auto& [k, ref] : node->inputs)
    if (seen.insert(k).second) plugs.append(host::makePlug(node, k));
  for (auto& [k, ref] : node->outputs)
    if (seen.insert(k).second) plugs.append(host::makePlug(node, k));
  return MS::kSuccess;
}

bool MFnDependencyNode::isLocked(MStatus* status) const {
  auto* n = nodeOf(object_);
  setStatus(status, n ? MStatus() : noNode());
  return n && n->locked;
}

MStatus MFnDependencyNode::setLocked(bool locked) {
  auto* n = nodeOf(object_);
  if (!n) return noNode();
  n->locked = locked;
  return MS::kSuccess;
}
