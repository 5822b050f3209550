// MPxNode: the plug-in node base and the static attribute declarations of node types.
#include "scene/Node.h"
#include "scene/NodeTypes.h"

#include <maya/MPxNode.h>

#include <algorithm>

// Answers a plug-in node's identity queries from node_, with empty results while it is null, and
// fills in node types through two static calls. addAttribute and attributeAffects work on the type
// that the registry reports as being initialized, and fail at any other time. Attributes have to
// be added before they are named in a dependency, because attributeAffects accepts only those
// already on the type. The default compute declines each plug with kUnknownParameter.
MStatus MPxNode::compute(const MPlug&, MDataBlock&) { return MS::kUnknownParameter; }

MTypeId MPxNode::typeId() const { return node_ ? node_->typeId() : MTypeId(); }

MString MPxNode::typeName() const { return node_ ? MString(node_->typeName()) : MString(); }

MString MPxNode::name() const { return node_ ? MString(node_->name()) : MString(); }

// shared_from_this joins the existing ownership of the node, so the handle does not start a second
// reference count.
MObject MPxNode::thisMObject() const {
  return node_ ? MObject(node_->shared_from_this()) : MObject();
}

namespace {

// The type lists top-level attributes only, so a child is looked up by the outermost attribute of
// its chain. It counts as present once its compound has been added.
bool typeHas(const host::NodeType& type, const host::Attribute* attr) {
  if (!attr) return false;
  const host::Attribute* top = attr->chain().front();
  return std::any_of(type.attributes.begin(), type.attributes.end(),
                     [&](auto& a) { return a.get() == top; });
}

}  // namespace

MStatus MPxNode::addAttribute(const MObject& attribute) {
  host::NodeType* type = host::nodeTypes().typeBeingInitialized();
  if (!type)
    return MStatus(MS::kFailure, "addAttribute is only valid while a node type is initialized");
  auto attr = host::sharedObjectAs<host::Attribute>(attribute);
  if (!attr) return MStatus(MS::kInvalidParameter, "Not an attribute");
  if (attr->parentAttribute()) return MS::kSuccess;  // children come with their compound
  if (typeHas(*type, attr.get()))
    return MStatus(MS::kInvalidParameter,
                   MString("Attribute '" + attr->longName + "' is already on " + type->name));
  // Neither the long nor the short name may already be found on the type. Empty names are skipped,
  // as they cannot clash.
  for (const std::string* n : {&attr->longName, &attr->shortName})
    if (!n->empty() && type->findAttribute(*n))
      return MStatus(
          MS::kInvalidParameter,
          MString("Node type " + type->name + " already has an attribute named '" + *n + "'"));
  type->attributes.push_back(attr);
  return MS::kSuccess;
}

MStatus MPxNode::attributeAffects(const MObject& whenChanges, const MObject& isAffected) {
  host::NodeType* type = host::nodeTypes().typeBeingInitialized();
  if (!type)
    return MStatus(MS::kFailure, "attributeAffects is only valid while a node type is initialized");
  auto* source = host::objectAs<host::Attribute>(whenChanges);
  auto* target = host::objectAs<host::Attribute>(isAffected);
  // typeHas is false for null, so handles that are not attributes are refused here as well.
  if (!typeHas(*type, source) || !typeHas(*type, target))
    return MStatus(MS::kInvalidParameter,
                   MString("attributeAffects: both attributes must belong to " + type->name));
  auto& targets = type->affects[source];
  // Declaring the same pair twice succeeds and stores it once.
  if (std::find(targets.begin(), targets.end(), target) == targets.end()) targets.push_back(target);
  return MS::kSuccess;
}
