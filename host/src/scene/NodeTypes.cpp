// The node type registry and the built-in types (transform, mesh, camera, locator, script,
// network).
#include "scene/NodeTypes.h"

#include "scene/BuiltInTypes.h"
#include "scene/DagNode.h"

#include <algorithm>
#include <utility>

namespace host {

namespace {

// Builds the node types and finds them by name or id. The attribute sets for DAG nodes,
// transforms, meshes and deformers are made once and shared, so an attribute's address identifies
// it on every node that uses it. Each type's affects table maps a source attribute to the outputs
// that depend on it; isComputed and affectedBy answer from it. Built-in types are added by the
// registry's constructor, while a plug-in type is checked, filled in by kind and initialized
// before it joins the list. nodeTypes() gives the registry in force, or a fallback of its own.
std::shared_ptr<Attribute> hiddenFlag(const char* longName, const char* shortName,
                                      bool defaultValue) {
  auto a =
      makeNumericAttribute(longName, shortName, MFnNumericData::kBoolean, defaultValue ? 1.0 : 0.0);
  return a;
}

// The factory is handed the type at each call instead of capturing it: a type whose own `make`
// held a shared pointer to it would never be freed.
template <class NodeClass>
NodeFactory factoryOf() {
  return [](const std::shared_ptr<const NodeType>& type) -> std::shared_ptr<Node> {
    return std::make_shared<NodeClass>(type);
  };
}

// Adds an edge of the dependency table, at most once per pair, so repeated calls are harmless.
void addAffects(NodeType& type, const Attribute* source, const Attribute* target) {
  auto& targets = type.affects[source];
  if (std::find(targets.begin(), targets.end(), target) == targets.end()) targets.push_back(target);
}

void addDagAttributes(NodeType& type) {
  type.attributes.push_back(dagAttributes().visibility);
  type.attributes.push_back(dagAttributes().intermediateObject);
}

// Gives a deformer its standard plugs and makes outputGeometry depend on the inputs and the
// envelope. It runs before the plug-in's initialize, so these come ahead of the attributes added
// there.
void addDeformerAttributes(NodeType& type) {
  const auto& d = deformerAttributes();
  type.attributes.push_back(d.input);
  type.attributes.push_back(d.outputGeometry);
  type.attributes.push_back(d.envelope);
  for (const Attribute* source :
       {d.input.get(), d.inputGeometry.get(), d.groupId.get(), d.envelope.get()})
    addAffects(type, source, d.outputGeometry.get());
}

}  // namespace

const DagAttributes& dagAttributes() {
  // Built on first use and never again, so the pointers stay the same for the whole run. Plug keys
  // and the affects tables compare these addresses; the other attribute sets below work the same
  // way.
  static const DagAttributes attrs = [] {
    DagAttributes a;
    a.visibility = hiddenFlag("visibility", "v", true);
    a.visibility->keyable = true;
    a.intermediateObject = hiddenFlag("intermediateObject", "io", false);
    return a;
  }();
  return attrs;
}

const TransformAttributes& transformAttributes() {
  static const TransformAttributes attrs = [] {
    TransformAttributes a;
    a.translate = makeDouble3Attribute("translate", "t", 0.0);
    a.rotate = makeDouble3Attribute("rotate", "r", 0.0);
    // Scale starts at 1 and the others at 0, so a new transform is the identity.
    a.scale = makeDouble3Attribute("scale", "s", 1.0);
    a.rotatePivot = makeDouble3Attribute("rotatePivot", "rp", 0.0);
    a.scalePivot = makeDouble3Attribute("scalePivot", "sp", 0.0);
    // Keyable is set on the three components of each, not on the compound.
    for (auto* v : {&a.translate, &a.rotate, &a.scale})
      for (auto& c : (*v)->children) c->keyable = true;
    a.matrix = makeMatrixAttribute("matrix", "m");
    // Computed from the five attributes above, so it is neither set by hand nor saved.
    a.matrix->writable = false;
    a.matrix->storable = false;
    return a;
  }();
  return attrs;
}

const MeshAttributes& meshAttributes() {
  static const MeshAttributes attrs = [] {
    MeshAttributes a;
    a.inMesh = makeTypedAttribute("inMesh", "i", MFnData::kMesh);
    a.inMesh->hidden = true;
    // A result of evaluation, like worldMesh below: not writable and not saved.
    a.outMesh = makeTypedAttribute("outMesh", "o", MFnData::kMesh);
    a.outMesh->writable = false;
    a.outMesh->storable = false;
    a.worldMesh = makeTypedAttribute("worldMesh", "w", MFnData::kMesh);
    a.worldMesh->array = true;
    a.worldMesh->writable = false;
    a.worldMesh->storable = false;
    return a;
  }();
  return attrs;
}

const DeformerAttributes& deformerAttributes() {
  static const DeformerAttributes attrs = [] {
    DeformerAttributes a;
    a.inputGeometry = makeTypedAttribute("inputGeometry", "ig", MFnData::kMesh);
    a.inputGeometry->storable = false;
    a.groupId = makeNumericAttribute("groupId", "gi", MFnNumericData::kLong, 0.0);
    a.input = makeCompoundAttribute("input", "ip");
    // The array is the compound, not its children, so a plug reads input[2].inputGeometry, with
    // the index on the outer level.
    a.input->array = true;
    a.input->addChild(a.inputGeometry);
    a.input->addChild(a.groupId);
    a.outputGeometry = makeTypedAttribute("outputGeometry", "og", MFnData::kMesh);
    a.outputGeometry->array = true;
    a.outputGeometry->usesArrayDataBuilder = true;
    a.outputGeometry->writable = false;
    a.outputGeometry->storable = false;
    a.envelope = makeNumericAttribute("envelope", "en", MFnNumericData::kFloat, 1.0);
    a.envelope->keyable = true;
    return a;
  }();
  return attrs;
}

bool NodeType::isDag() const { return fnTypeIsA(apiType, MFn::kDagNode); }

bool NodeType::isShape() const { return fnTypeIsA(apiType, MFn::kShape); }

// Looks for the attribute or one of its parents among the targets, so a child of a computed
// compound counts as computed. On a transform, matrix is computed and translate is not.
bool NodeType::isComputed(const Attribute* attr) const {
  auto chain = attr->chain();
  for (auto& [source, targets] : affects)
    for (const Attribute* t : targets)
      if (std::find(chain.begin(), chain.end(), t) != chain.end()) return true;
  return false;
}

// The outputs that depend directly on `attr` or on a compound above it. translateX has no entry of
// its own, but its parent translate does, so the answer is matrix. An output reached through
// several levels is listed once, and the targets' own targets are not followed.
std::vector<const Attribute*> NodeType::affectedBy(const Attribute* attr) const {
  std::vector<const Attribute*> out;
  for (const Attribute* a : attr->chain()) {
    auto it = affects.find(a);
    if (it == affects.end()) continue;
    for (const Attribute* t : it->second)
      if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  return out;
}

// Same order as Node::findAttribute: top-level names first, then children, so a nested name cannot
// hide a top-level one.
std::shared_ptr<Attribute> NodeType::findAttribute(std::string_view name) const {
  for (auto& a : attributes)
    if (a->isNamed(name)) return a;
  for (auto& a : attributes)
    if (auto found = a->find(name)) return found;
  return nullptr;
}

NodeTypeRegistry::NodeTypeRegistry() {
  auto transform = std::make_shared<NodeType>();
  transform->name = "transform";
  transform->id = MTypeId(0x5846524d);
  transform->apiType = MFn::kTransform;
  addDagAttributes(*transform);
  const auto& t = transformAttributes();
  for (auto& a : {t.translate, t.rotate, t.scale, t.rotatePivot, t.scalePivot, t.matrix})
    transform->attributes.push_back(a);
  // This table is what makes matrix stale when one of the five changes; visibility and
  // intermediateObject have no part in it.
  for (auto& a : {t.translate, t.rotate, t.scale, t.rotatePivot, t.scalePivot})
    addAffects(*transform, a.get(), t.matrix.get());
  transform->make = factoryOf<TransformNode>();
  addBuiltIn(transform);

  auto mesh = std::make_shared<NodeType>();
  mesh->name = "mesh";
  mesh->id = MTypeId(0x444d5348);
  mesh->apiType = MFn::kMesh;
  addDagAttributes(*mesh);
  const auto& m = meshAttributes();
  for (auto& a : {m.inMesh, m.outMesh, m.worldMesh}) mesh->attributes.push_back(a);
  // These two entries also make isComputed true for outMesh and worldMesh.
  addAffects(*mesh, m.inMesh.get(), m.outMesh.get());
  addAffects(*mesh, m.inMesh.get(), m.worldMesh.get());
  // createMeshShape asks for "mesh" by name and casts the result to MeshShape, so the name and
  // this factory belong together.
  mesh->make = factoryOf<MeshShape>();
  addBuiltIn(mesh);

  auto camera = std::make_shared<NodeType>();
  camera->name = "camera";
  camera->id = MTypeId(0x4443414d);
  camera->apiType = MFn::kCamera;
  addDagAttributes(*camera);
  camera->make = factoryOf<CameraShape>();
  // Cameras are left out when a scene is saved.
  camera->savedInScenes = false;
  addBuiltIn(camera);

  auto locator = std::make_shared<NodeType>();
  locator->name = "locator";
  locator->id = MTypeId(0x4c4f4354);
  locator->apiType = MFn::kLocator;
  addDagAttributes(*locator);
  // A locator has nothing beyond the common DAG attributes, so the plain DagNode class is enough.
  locator->make = factoryOf<DagNode>();
  addBuiltIn(locator);

  auto script = std::make_shared<NodeType>();
  script->name = "script";
  script->id = MTypeId(0x53435250);
  script->apiType = MFn::kScript;
  script->attributes.push_back(makeTypedAttribute("before", "b", MFnData::kString));
  script->attributes.push_back(makeTypedAttribute("after", "a", MFnData::kString));
  script->attributes.push_back(
      makeNumericAttribute("scriptType", "st", MFnNumericData::kShort, 0.0));
  script->attributes.push_back(
      makeNumericAttribute("sourceType", "stp", MFnNumericData::kShort, 0.0));
  // No affects entries are added, so nothing on a script node is computed; it only stores its four
  // values.
  script->make = factoryOf<Node>();
  addBuiltIn(script);

  auto network = std::make_shared<NodeType>();
  network->name = "network";
  network->id = MTypeId(0x4e544f4b);
  network->apiType = MFn::kDependencyNode;
  // The type has no attributes of its own; a network node carries only those added to it with
  // addDynamicAttribute.
  network->make = factoryOf<Node>();
  addBuiltIn(network);
}

// Skips the name and id checks that plug-in types go through, so the constructor itself must keep
// both unique.
void NodeTypeRegistry::addBuiltIn(std::shared_ptr<NodeType> type) {
  types_.push_back(std::move(type));
}

// Registers a plug-in's node type. Name, id, creator and kind are checked first, and the type is
// appended at the very end, so a refused or failed registration leaves the list as it was.
MStatus NodeTypeRegistry::registerPluginType(const std::string& name, MTypeId id,
                                             MCreatorFunction creator,
                                             MInitializeFunction initialize, MPxNode::Type kind,
                                             const std::string& classification) {
  if (name.empty()) return MStatus(MS::kFailure, "A node type needs a name");
  if (find(name))
    return MStatus(MS::kFailure, MString("Node type name '" + name + "' is already registered"));
  if (auto other = find(id))
    return MStatus(MS::kFailure, MString("Node type id " + std::to_string(id.id()) + " of '" +
                                         name + "' is already used by '" + other->name + "'"));
  if (!creator) return MStatus(MS::kFailure, MString("Node type '" + name + "' has no creator"));

  auto type = std::make_shared<NodeType>();
  type->name = name;
  type->id = id;
  // Marks the type as removable: deregisterType passes over types without this flag.
  type->plugin = true;
  type->pxType = kind;
  type->creator = creator;
  type->initialize = initialize;
  type->classification = classification;
  bool dag = false;
  switch (kind) {
    case MPxNode::kDependNode: type->apiType = MFn::kPluginDependNode; break;
    // A deformer is not a DAG node, so `dag` stays false: it becomes a plain Node without
    // visibility.
    case MPxNode::kDeformerNode:
      type->apiType = MFn::kPluginDeformerNode;
      addDeformerAttributes(*type);
      break;
    case MPxNode::kLocatorNode:
      type->apiType = MFn::kPluginLocatorNode;
      dag = true;
      break;
    case MPxNode::kManipulatorNode:
    // Both manipulator kinds share one API type, and neither is written to scenes.
    case MPxNode::kManipContainer:
      type->apiType = MFn::kPluginManipulatorNode;
      type->savedInScenes = false;
      dag = true;
      break;
    case MPxNode::kSurfaceShape:
      type->apiType = MFn::kPluginShape;
      dag = true;
      break;
    default:
      return MStatus(MS::kNotImplemented, MString("Node type '" + name +
                                                  "': this kind of plug-in node is not supported"));
  }
  if (dag) addDagAttributes(*type);
  MCreatorFunction make = creator;
  // Captures the creator and the flag by value, not the type, for the same ownership reason as in
  // factoryOf. The host node is made first, then the plug-in object is attached and belongs to it.
  type->make = [make, dag](const std::shared_ptr<const NodeType>& t) -> std::shared_ptr<Node> {
    std::shared_ptr<Node> node = dag ? std::make_shared<DagNode>(t) : std::make_shared<Node>(t);
    node->setUserNode(static_cast<MPxNode*>(make()));
    return node;
  };

  if (initialize) {
    // initialize takes no arguments, so this pointer is what names the type under construction. It
    // is valid only during the call and is cleared before the result is looked at, so a failure
    // does not leave it pointing at a discarded type.
    initializing_ = type.get();
    MStatus s = initialize();
    initializing_ = nullptr;
    if (!s)
      return MStatus(MS::kFailure,
                     MString("Node type '" + name + "': initialize failed: ") + s.errorString());
  }
  // Only now can the type be found; after a failed initialize the same name and id are still free
  // for another try.
  types_.push_back(std::move(type));
  return MS::kSuccess;
}

// Removes a plug-in type and never a built-in one; an id that belongs to a built-in gives
// kNotFound. Existing nodes share ownership of their type, so it lives on until the last of them
// is gone, but it can no longer be looked up.
MStatus NodeTypeRegistry::deregisterType(MTypeId id) {
  auto it =
      std::find_if(types_.begin(), types_.end(), [&](auto& t) { return t->plugin && t->id == id; });
  if (it == types_.end())
    return MStatus(MS::kNotFound,
                   MString("No plug-in node type with id " + std::to_string(id.id())));
  types_.erase(it);
  return MS::kSuccess;
}

// The same removal by name, with the same limit to plug-in types.
MStatus NodeTypeRegistry::deregisterType(std::string_view name) {
  auto it = std::find_if(types_.begin(), types_.end(),
                         [&](auto& t) { return t->plugin && t->name == name; });
  if (it == types_.end())
    return MStatus(MS::kNotFound, MString("No plug-in node type named " + std::string(name)));
  types_.erase(it);
  return MS::kSuccess;
}

// A linear search in order of registration; null when nothing matches, which registerPluginType
// reads as the name being free.
std::shared_ptr<const NodeType> NodeTypeRegistry::find(std::string_view name) const {
  for (auto& t : types_)
    if (t->name == name) return t;
  return nullptr;
}

std::shared_ptr<const NodeType> NodeTypeRegistry::find(MTypeId id) const {
  for (auto& t : types_)
    if (t->id == id) return t;
  return nullptr;
}

// In order of registration, so the built-in types come first.
std::vector<std::string> NodeTypeRegistry::typeNames() const {
  std::vector<std::string> out;
  for (auto& t : types_) out.push_back(t->name);
  return out;
}

namespace {

// Returns a reference to the stored pointer, so that setCurrentNodeTypes can replace it in place.
NodeTypeRegistry*& currentRegistry() {
  static NodeTypeRegistry* current = nullptr;
  return current;
}

}  // namespace

NodeTypeRegistry& nodeTypes() {
  if (NodeTypeRegistry* current = currentRegistry()) return *current;
  // Built only when first needed with no current registry set, and kept until the program ends.
  // Types registered in it are not visible in a registry set later, since each has its own list.
  static NodeTypeRegistry own;
  return own;
}

// Returns the previous registry so the caller can put it back later. Null switches to the fallback
// in nodeTypes(). Only the pointer is kept, so the caller must keep the registry alive while it is
// current.
NodeTypeRegistry* setCurrentNodeTypes(NodeTypeRegistry* registry) {
  return std::exchange(currentRegistry(), registry);
}

}  // namespace host
