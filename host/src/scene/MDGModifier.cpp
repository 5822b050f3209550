// MDGModifier and MDagModifier: scene edits as steps that can be done and undone.
#include "scene/Graph.h"
#include "scene/NodeTypes.h"
#include "scene/Scene.h"

#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MFnDependencyNode.h>

#include <functional>

namespace host {

// Queues scene edits as pairs of closures, one that performs an edit and one that reverts it, and
// plays them forwards or backwards. The editing methods check their arguments and append a step,
// leaving the edit itself to doIt(); undoIt() runs the reverts last first. The counter done_
// divides the list: steps before it are in effect, steps from it on are waiting. Creating a node
// differs, because the caller needs a handle at once: the node is made, taken out of the scene,
// and its step puts it back. What a perform learns and its revert needs lives in a record both
// closures share.
struct ModifierStep {
  std::function<MStatus()> perform;
  std::function<void()> revert;
};

}  // namespace host

namespace {

// std::function needs copyable closures, so the state a pair has in common is held by shared_ptr,
// and copies of the closures still see the same record.
std::unique_ptr<host::ModifierStep> step(std::function<MStatus()> perform,
                                         std::function<void()> revert) {
  auto s = std::make_unique<host::ModifierStep>();
  s->perform = std::move(perform);
  s->revert = std::move(revert);
  return s;
}

void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

// Creates the node now and takes it out of the scene again, so that doIt() can put it back.
MObject detachedNode(const MString& type, const std::shared_ptr<host::DagNode>& parent,
                     std::shared_ptr<host::DeletionRecord>& record, MStatus* status) {
  // A parent that is in a scene decides the scene; with no parent, or one outside a scene, the
  // current scene is used. MDagModifier::createNode() repeats this choice for its step.
  host::Scene& scene = parent && parent->scene() ? *parent->scene() : host::currentScene();
  MStatus s;
  auto node = scene.createNode(type.asStdString(), {}, parent, &s);
  // Written before the null test so that the caller also gets the reason for a failed creation.
  setStatus(status, s);
  if (!node) return MObject();
  // A shape made at the world came with its own transform, which goes and comes with it.
  std::shared_ptr<host::Node> top = node;
  if (node->isDag() && !parent) {
    auto dag = std::static_pointer_cast<host::DagNode>(node);
    if (dag->isShape() && dag->parentPtr() && !dag->parentPtr()->isWorld()) top = dag->parentPtr();
  }
  // Made only after a successful creation: on failure `record` stays as the caller passed it, and
  // the callers add no step for a null handle.
  record = std::make_shared<host::DeletionRecord>();
  scene.deleteNodes({top}, record.get());
  // The handle is to the node asked for, even where the record was made by deleting the transform
  // above it.
  return MObject(node);
}

}  // namespace

MDGModifier::MDGModifier() = default;
MDGModifier::~MDGModifier() = default;

void MDGModifier::addStep(std::unique_ptr<host::ModifierStep> s) { steps_.push_back(std::move(s)); }

namespace {
// Perform restores the recorded nodes and revert deletes them again. The scene is held by raw
// pointer, so it must outlive the modifier.
std::unique_ptr<host::ModifierStep> creationStep(std::shared_ptr<host::DeletionRecord> record,
                                                 host::Scene* scene) {
  return step(
      [record, scene] {
        scene->restore(*record, false);
        return MStatus();
      },
      [record, scene] {
        // Picks the entries with a recorded parent and those that are not DAG nodes; a DAG entry
        // without a parent is not passed on by itself.
        std::vector<std::shared_ptr<host::Node>> nodes;
        for (auto& e : record->entries)
          if (e.parent || !e.node->isDag()) nodes.push_back(e.node);
        // The second deletion fills a fresh record, whose content then replaces the shared one. A
        // redo therefore restores the nodes as they were at this undo, not as first created.
        host::DeletionRecord again;
        scene->deleteNodes(nodes, &again);
        *record = again;
      });
}
}  // namespace

// Until doIt() the node exists outside the scene, yet its handle can already be given to later
// steps such as connect() or renameNode(). A failed creation adds no step.
MObject MDGModifier::createNode(const MString& type, MStatus* status) {
  std::shared_ptr<host::DeletionRecord> record;
  MObject node = detachedNode(type, nullptr, record, status);
  if (!node.isNull()) addStep(creationStep(record, &host::currentScene()));
  return node;
}

// Resolves the id to a registered type and goes on by name, so both overloads create nodes the
// same way.
MObject MDGModifier::createNode(const MTypeId& typeId, MStatus* status) {
  auto type = host::nodeTypes().find(typeId);
  if (!type) {
    setStatus(status, MStatus(MS::kNotFound, "Unknown node type id"));
    return MObject();
  }
  return createNode(MString(type->name), status);
}

// Only the kind of object is checked here. Whether the node is in a scene is checked when the step
// runs, since an earlier step may be the one that puts it there.
MStatus MDGModifier::deleteNode(const MObject& node) {
  auto n = host::sharedObjectAs<host::Node>(node);
  if (!n) return MStatus(MS::kInvalidParameter, "Not a node");
  auto record = std::make_shared<host::DeletionRecord>();
  // A shared cell for the scene found by perform, so that revert knows where to restore the node
  // without asking the node, which has been deleted by then.
  auto scene = std::make_shared<host::Scene*>(nullptr);
  addStep(step(
      [n, record, scene] {
        *scene = n->scene();
        if (!*scene) return MStatus(MS::kFailure, MString(n->name() + " is not in the scene"));
        return (*scene)->deleteNodes({n}, record.get());
      },
      [record, scene] {
        if (*scene) (*scene)->restore(*record);
      }));
  return MS::kSuccess;
}

MStatus MDGModifier::renameNode(const MObject& node, const MString& newName) {
  auto n = host::sharedObjectAs<host::Node>(node);
  if (!n) return MStatus(MS::kInvalidParameter, "Not a node");
  auto old = std::make_shared<std::string>();
  std::string name = newName.asStdString();
  // The old name is fetched while the step runs, not when it is queued, so two queued renames of
  // one node undo through the middle name: a to b to c goes back to b, then a.
  addStep(step(
      [n, old, name] {
        if (!n->scene()) return MStatus(MS::kFailure, MString(n->name() + " is not in the scene"));
        return n->scene()->rename(*n, name, old.get());
      },
      [n, old] { n->setName(*old); }));
  return MS::kSuccess;
}

// Null plugs are refused at once, the other checks wait for doIt(). The connection is made without
// `force`, so a destination that already has a source needs a disconnect() queued before this
// step.
MStatus MDGModifier::connect(const MPlug& source, const MPlug& destination) {
  if (source.isNull() || destination.isNull())
    return MStatus(MS::kInvalidParameter, "Cannot connect a null plug");
  addStep(step([source, destination] { return host::connectPlugs(source, destination); },
               [source, destination] { host::disconnectPlugs(source, destination); }));
  return MS::kSuccess;
}

// With no such connection the perform fails, and a failed step is not reverted, so undo cannot
// create a connection that was not there.
MStatus MDGModifier::disconnect(const MPlug& source, const MPlug& destination) {
  if (source.isNull() || destination.isNull())
    return MStatus(MS::kInvalidParameter, "Cannot disconnect a null plug");
  addStep(step([source, destination] { return host::disconnectPlugs(source, destination); },
               [source, destination] { host::connectPlugs(source, destination); }));
  return MS::kSuccess;
}

namespace {
// The old value is read just before the new one is set, so several steps on one plug undo in turn.
// Revert stores it directly, past the lock and kind checks of setPlugValue(), and then calls
// plugChanged() so that what the plug drives becomes dirty.
std::unique_ptr<host::ModifierStep> valueStep(const MPlug& plug, host::Value value) {
  auto before = std::make_shared<host::Value>();
  return step(
      [plug, value, before] {
        *before = plug.hostNode()->storedValue(host::plugKey(plug));
        return host::setPlugValue(plug, value);
      },
      [plug, before] {
        host::Node& node = *plug.hostNode();
        node.storeValue(host::plugKey(plug), *before);
        host::plugChanged(node, host::plugKey(plug));
      });
}
}  // namespace

// A value of the wrong kind for the plug is accepted here and makes doIt() fail.
MStatus MDGModifier::newPlugValueDouble(const MPlug& plug, double value) {
  if (plug.isNull()) return MStatus(MS::kInvalidParameter, "The plug is null");
  addStep(valueStep(plug, value));
  return MS::kSuccess;
}

// Numbers are held as doubles, which represent a 32-bit int exactly.
MStatus MDGModifier::newPlugValueInt(const MPlug& plug, int value) {
  return newPlugValueDouble(plug, value);
}

MStatus MDGModifier::newPlugValueBool(const MPlug& plug, bool value) {
  return newPlugValueDouble(plug, value ? 1.0 : 0.0);
}

MStatus MDGModifier::newPlugValueString(const MPlug& plug, const MString& value) {
  if (plug.isNull()) return MStatus(MS::kInvalidParameter, "The plug is null");
  addStep(valueStep(plug, value.asStdString()));
  return MS::kSuccess;
}

MStatus MDGModifier::newPlugValue(const MPlug& plug, const MObject& data) {
  if (plug.isNull()) return MStatus(MS::kInvalidParameter, "The plug is null");
  addStep(valueStep(plug, data.object()));
  return MS::kSuccess;
}

MStatus MDGModifier::addAttribute(const MObject& node, const MObject& attribute) {
  if (!host::objectAs<host::Node>(node) || !host::objectAs<host::Attribute>(attribute))
    return MStatus(MS::kInvalidParameter, "Not a node and an attribute");
  // The function set is built anew inside each closure; only the two handles are kept between
  // calls.
  addStep(step([node, attribute] { return MFnDependencyNode(node).addAttribute(attribute); },
               [node, attribute] { MFnDependencyNode(node).removeAttribute(attribute); }));
  return MS::kSuccess;
}

MStatus MDGModifier::removeAttribute(const MObject& node, const MObject& attribute) {
  auto n = host::sharedObjectAs<host::Node>(node);
  auto a = host::sharedObjectAs<host::Attribute>(attribute);
  if (!n || !a) return MStatus(MS::kInvalidParameter, "Not a node and an attribute");
  // Undo brings the attribute back with its values and connections.
  struct Saved {
    std::vector<std::pair<host::PlugKey, host::Value>> values;
    std::vector<host::Connection> connections;
    std::vector<host::PlugKey> locked;
  };
  auto saved = std::make_shared<Saved>();
  addStep(step(
      [n, a, saved] {
        if (!n->isDynamic(a.get())) return n->removeDynamicAttribute(a.get());
        const host::Attribute* top = a.get();
        *saved = Saved{};
        // Keeps the connections with either end in the attribute's tree. The front of chain() is
        // the top attribute, so a connection to a child of a removed compound matches too.
        for (auto& c : host::connectionsOf(*n)) {
          auto s = c.source.node.lock();
          auto d = c.destination.node.lock();
          if ((s.get() == n.get() && c.source.key.attr->chain().front() == top) ||
              (d.get() == n.get() && c.destination.key.attr->chain().front() == top))
            saved->connections.push_back(c);
        }
        // Stored values of the attribute and everything below it, array elements included.
        std::function<void(const host::PlugKey&)> collect = [&](const host::PlugKey& key) {
          // An array is walked by its existing indices: with elements 0 and 5, just those two are
          // visited, each possibly an array or compound in turn.
          if (key.isArrayPlug()) {
            for (int i : n->existingIndices(key)) collect(host::elementKey(key, i));
            return;
          }
          // Tested before descending, so that a compound's own lock is noted as well as those of
          // its children.
          if (n->isPlugLockedItself(key)) saved->locked.push_back(key);
          if (key.attr->kind == host::AttributeKind::compound) {
            for (auto& c : key.attr->children) collect(host::childKey(key, c.get()));
            return;
          }
          // Plugs without a stored value are skipped, so undo does not give them one.
          if (n->hasStoredValue(key)) saved->values.push_back({key, n->storedValue(key)});
        };
        // Has to come before the removal below, while the node can still be asked for the values.
        collect(host::keyOf(top));
        return MFnDependencyNode(MObject(n)).removeAttribute(MObject(a));
      },
      [n, a, saved] {
        // The attribute must be back before values, locks and connections can refer to it; if
        // adding it fails, the rest is left alone.
        if (!n->addDynamicAttribute(a)) return;
        for (auto& [key, value] : saved->values) n->storeValue(key, value);
        for (auto& key : saved->locked) n->setPlugLocked(key, true);
        host::reconnect(saved->connections);
      }));
  return MS::kSuccess;
}

// Starts at the first waiting step, so steps added after an earlier doIt() run alone and a
// repeated call with nothing new does nothing.
MStatus MDGModifier::doIt() {
  std::size_t start = done_;
  while (done_ < steps_.size()) {
    MStatus s = steps_[done_]->perform();
    // Undoes only what this call did. With two steps done earlier and the fourth failing, the
    // third is reverted and done_ returns to 2. The failed step is not reverted, so a perform must
    // leave nothing behind when it fails.
    if (!s) {
      while (done_ > start) steps_[--done_]->revert();
      return s;
    }
    ++done_;
  }
  return MS::kSuccess;
}

// The steps stay in the list with done_ at 0, so the next doIt() performs them all again.
MStatus MDGModifier::undoIt() {
  while (done_ > 0) steps_[--done_]->revert();
  return MS::kSuccess;
}

MObject MDagModifier::createNode(const MString& type, const MObject& parent, MStatus* status) {
  std::shared_ptr<host::DagNode> parentNode;
  if (!parent.isNull()) {
    parentNode = host::sharedObjectAs<host::DagNode>(parent);
    if (!parentNode) {
      setStatus(status, MStatus(MS::kInvalidParameter, "The parent is not a DAG node"));
      return MObject();
    }
  }
  std::shared_ptr<host::DeletionRecord> record;
  MObject node = detachedNode(type, parentNode, record, status);
  // Same scene rule as in detachedNode(): the node must be restored to the scene it was taken
  // from.
  if (!node.isNull())
    addStep(creationStep(
        record, parentNode && parentNode->scene() ? parentNode->scene() : &host::currentScene()));
  return node;
}

MStatus MDagModifier::reparentNode(const MObject& node, const MObject& newParent) {
  auto n = host::sharedObjectAs<host::DagNode>(node);
  if (!n) return MStatus(MS::kInvalidParameter, "Not a DAG node");
  std::shared_ptr<host::DagNode> parent;
  if (!newParent.isNull()) {
    parent = host::sharedObjectAs<host::DagNode>(newParent);
    if (!parent) return MStatus(MS::kInvalidParameter, "The new parent is not a DAG node");
  }
  // Filled by reparent() when the step runs and read by undoReparent(), so undo goes back to the
  // place held just before the step.
  auto record = std::make_shared<host::ReparentRecord>();
  addStep(step(
      [n, parent, record] {
        if (!n->scene()) return MStatus(MS::kFailure, MString(n->name() + " is not in the scene"));
        return n->scene()->reparent(*n, parent, record.get());
      },
      [n, record] {
        if (n->scene()) n->scene()->undoReparent(*record);
      }));
  return MS::kSuccess;
}
