// Node commands: createNode, delete, rename, parent, objExists, nodeType, listRelatives and
// scriptNode.
//   createNode transform -n "grp" -p pPlane1;   delete pCube1;   rename pPlane1 ground;
//   parent pCube1 grp;   parent -w pCube1;   listRelatives -s -f pPlane1;   nodeType pPlaneShape1;
//   scriptNode -st 1 -name "STHeightMapUI";
#include <maya/MEulerRotation.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MVector.h>

#include "app/commands/AppCommands.h"
#include "app/commands/scene/SceneCommandSupport.h"
#include "scene/NodeTypes.h"

namespace host {

namespace {

using namespace scenecmd;
using mel::Value;

// Selects `node` alone, as a 3-D application does with what a command has just made.
void selectOnly(Application& app, const std::shared_ptr<Node>& node) {
  app.selection().clear();
  app.selection().adjust({selectionItemFor(MObject(node))}, MGlobal::kAddToList);
}

// The requested parent is resolved and checked before anything is created, so a wrong name leaves
// the scene alone. The result is the node's actual name, which matters when -name was not given.
CommandResult createNode(Application& app, const ParsedCall& call) {
  const std::string type = call.objects[0].asString();
  std::shared_ptr<DagNode> parent;
  if (call.has("parent")) {
    std::string error;
    auto p = findNode(app.scene(), call.stringValue("parent"), &error);
    if (!p) return fail("createNode", error);
    // The cast gives null for nodes outside the DAG; `p` is kept separately so the message can
    // still name the node.
    parent = std::dynamic_pointer_cast<DagNode>(p);
    if (!parent || !parent->isTransform())
      return fail("createNode", p->name() + " is not a transform");
  }
  const auto before = SelectionState::of(app);
  MStatus s;
  auto node = app.scene().createNode(type, call.stringValue("name"), parent, &s);
  if (!node) return fail("createNode", s.errorString().asStdString());
  // A shape made without a parent came with its own transform; undo removes both.
  std::shared_ptr<Node> top = node;
  // Only a parent that came with the node may be removed by undo. One the user gave with -parent
  // is left out, and so is the world node, which is the parent of a transform made at the top
  // level.
  if (node->isDag() && !parent)
    if (auto p = std::static_pointer_cast<DagNode>(node)->parentPtr(); p && !p->isWorld()) top = p;
  // The selection changes after `before` was taken, so undo can return to what was selected
  // earlier.
  if (!call.has("skipSelect")) selectOnly(app, node);
  recordCreation(app, "createNode", {top}, before);
  return CommandResult::success(Value(node->name()));
}

// Works on the named objects or, when there are none, on the selection. The nodes are held by
// shared pointers in the closures, so they survive being deleted and can be restored.
CommandResult deleteCommand(Application& app, const ParsedCall& call) {
  std::vector<std::shared_ptr<Node>> nodes;
  std::string error;
  if (!nodesOf(app, call, true, nodes, &error)) return fail("delete", error);
  if (nodes.empty()) return fail("delete", "Nothing to delete: name objects or select them");
  const auto before = SelectionState::of(app);
  auto record = std::make_shared<DeletionRecord>();
  MStatus s = app.scene().deleteNodes(nodes, record.get());
  if (!s) return fail("delete", s.errorString().asStdString());
  // Taken after the deletion, so redo ends with the same selection as the first run.
  const auto after = SelectionState::of(app);
  Scene* scene = &app.scene();
  Application* a = &app;
  recordStep(
      app, "delete",
      [=] {
        scene->restore(*record);
        before.apply(*a);
      },
      [=] {
        // Redo fills the same record again, which the next undo restores from.
        scene->deleteNodes(nodes, record.get());
        after.apply(*a);
      });
  return CommandResult::success();
}

// With two objects the first is renamed to the second; with one, that object is the new name and
// the first selected item is renamed.
CommandResult rename(Application& app, const ParsedCall& call) {
  std::shared_ptr<Node> node;
  std::string newName;
  std::string error;
  if (call.objects.size() == 2) {
    node = findNode(app.scene(), call.objects[0].asString(), &error);
    if (!node) return fail("rename", error);
    newName = call.objects[1].asString();
  } else {
    auto items = app.selection().items();
    if (items.empty()) return fail("rename", "Name the object to rename, or select it");
    node = sharedObjectAs<Node>(items.front().node);
    newName = call.objects[0].asString();
  }
  // A shape whose name follows its transform's keeps following it.
  std::vector<std::pair<std::shared_ptr<Node>, std::string>> renamed;  // node, old name
  std::string oldName;
  // The old name is needed twice: for undo, and to recognise below which shapes were named after
  // this transform.
  MStatus s = app.scene().rename(*node, newName, &oldName);
  if (!s) return fail("rename", s.errorString().asStdString());
  renamed.push_back({node, oldName});
  auto* dag = dynamic_cast<DagNode*>(node.get());
  if (dag && dag->isTransform() && !call.has("ignoreShape")) {
    for (const auto& child : dag->children()) {
      // Compared with the old transform name, because the transform already has its new one by
      // now. Shapes with a name of their own are left alone.
      if (!child->isShape() || child->name() != Scene::shapeNameFor(oldName)) continue;
      std::string old;
      // A shape that cannot be renamed is skipped and stays out of the undo list; the command
      // still succeeds.
      if (app.scene().rename(*child, Scene::shapeNameFor(node->name()), &old))
        renamed.push_back({child, old});
    }
  }
  // Redo uses the names the nodes really ended up with, read back from them, not the text that was
  // asked for.
  std::vector<std::pair<std::shared_ptr<Node>, std::string>> now;
  for (const auto& [n, old] : renamed) now.push_back({n, n->name()});
  Scene* scene = &app.scene();
  recordStep(
      app, "rename",
      [=] {
        // Undone in reverse, so the shapes get their names back before the transform does.
        for (auto it = renamed.rbegin(); it != renamed.rend(); ++it)
          scene->rename(*it->first, it->second);
      },
      [=] {
        for (const auto& [n, name] : now) scene->rename(*n, name);
      });
  return CommandResult::success(Value(node->name()));
}

// A transform's translate, rotate and scale channels as plain numbers, with rotate in degrees.
// `parent` stores these to put the channels back on undo and redo.
struct Trs {
  double t[3], r[3], s[3];
};

Trs trsOf(const TransformNode& node) {
  Trs v;
  node.vector3("translate", v.t);
  node.vector3("rotate", v.r);
  node.vector3("scale", v.s);
  return v;
}

void setTrs(TransformNode& node, const Trs& v) {
  node.setVector3("translate", v.t);
  node.setVector3("rotate", v.r);
  node.setVector3("scale", v.s);
}

// The local translate, rotate (degrees) and scale that give `local`.
Trs decompose(const MMatrix& local) {
  MTransformationMatrix tm(local);
  Trs v;
  const MVector t = tm.getTranslation(MSpace::kTransform);
  v.t[0] = t.x, v.t[1] = t.y, v.t[2] = t.z;
  // Maya's Euler angles are in radians and the rotate channel is in degrees, so a quarter turn of
  // about 1.5708 becomes 90.
  const MEulerRotation e = tm.eulerRotation();
  constexpr double toDegrees = 180.0 / 3.14159265358979323846;
  v.r[0] = e.x * toDegrees, v.r[1] = e.y * toDegrees, v.r[2] = e.z * toDegrees;
  tm.getScale(v.s, MSpace::kTransform);
  return v;
}

// The objects `parent` moves and their new parent (null: the world), from its objects.
MStatus parentAndChildren(Scene& scene, const ParsedCall& call, size_t childCount, bool toWorld,
                          std::shared_ptr<DagNode>& newParent,
                          std::vector<std::shared_ptr<DagNode>>& children) {
  std::string error;
  if (!toWorld) {
    // Unless moving to the world, the last object is the new parent and the ones before it are the
    // children. With -world, `newParent` stays null.
    auto p = findNode(scene, call.objects.back().asString(), &error);
    if (!p) return MStatus(MS::kFailure, error);
    newParent = std::dynamic_pointer_cast<DagNode>(p);
    if (!newParent || !newParent->isTransform())
      return MStatus(MS::kFailure, p->name() + " is not a transform");
  }
  // `childCount` already leaves out the new parent, so the loop never treats it as a child.
  for (size_t i = 0; i < childCount; ++i) {
    auto n = findNode(scene, call.objects[i].asString(), &error);
    if (!n) return MStatus(MS::kFailure, error);
    auto dag = std::dynamic_pointer_cast<DagNode>(n);
    if (!dag) return MStatus(MS::kFailure, n->name() + " is not a DAG object");
    children.push_back(dag);
  }
  // Keeping an object where it is in the world changes its channels: none may be blocked.
  if (!call.has("relative"))
    for (const auto& child : children)
      if (auto* t = dynamic_cast<TransformNode*>(child.get()))
        for (const char* channel : {"translate", "rotate", "scale"})
          if (std::string why = blockedChannel(*t, channel); !why.empty())
            return MStatus(MS::kFailure, why);
  return MS::kSuccess;
}

// All names and channels are checked before the first move. Each child is then reparented in turn,
// with its channels rewritten to hold its world position unless -relative is given, and the moves
// together become one undo step.
CommandResult parent(Application& app, const ParsedCall& call) {
  const bool toWorld = call.has("world");
  // "parent pCube1 grp" gives 2 - 1 = 1 child, and "parent grp" gives 0 and is refused. With no
  // objects at all the subtraction would wrap to a huge number, which is why the test below also
  // asks whether the list is empty.
  const size_t childCount = toWorld ? call.objects.size() : call.objects.size() - 1;
  if (childCount == 0 || call.objects.empty())
    return fail("parent", toWorld ? "Name the objects to move to the world"
                                  : "Name the objects and then their new parent");
  Scene& scene = app.scene();
  std::shared_ptr<DagNode> newParent;
  std::vector<std::shared_ptr<DagNode>> children;
  if (const MStatus found =
          parentAndChildren(scene, call, childCount, toWorld, newParent, children);
      !found)
    return fail("parent", found.errorString().asStdString());
  // What one child needs for undo and redo. `transform` stays null when the channels were not
  // touched, and then `before` and `after` are not used.
  struct Move {
    ReparentRecord record;
    std::shared_ptr<TransformNode> transform;  // set when its local transform was adjusted
    std::shared_ptr<DagNode> newParent;
    Trs before{}, after{};
  };
  // Shared so that `undoAll`, which is created while the list is still empty, sees the moves added
  // later. It serves both as the rollback on failure and as the undo step.
  auto moves = std::make_shared<std::vector<Move>>();
  auto undoAll = [sp = &scene, moves] {
    // The last move is undone first, so each step finds the hierarchy as it was right after that
    // move.
    for (auto it = moves->rbegin(); it != moves->rend(); ++it) {
      if (it->transform) setTrs(*it->transform, it->before);
      sp->undoReparent(it->record);
    }
  };
  const MMatrix parentWorld = newParent ? worldMatrix(newParent) : MMatrix();
  for (const auto& child : children) {
    // A child that is already under the target gets no move. If that holds for all of them,
    // nothing is recorded.
    if (child->parentPtr() == (newParent ? newParent : scene.world())) continue;  // already there
    Move m;
    m.newParent = newParent;
    // The world matrix depends on the chain of parents, so it must be read before the child is
    // moved.
    const MMatrix world = worldMatrix(child);
    MStatus s = scene.reparent(*child, newParent, &m.record);
    if (!s) {
      // The failed move has not been added to the list, so this puts back just the children moved
      // before it.
      undoAll();
      return fail("parent", s.errorString().asStdString());
    }
    // Without -relative the object keeps where it is in the world.
    if (!call.has("relative") && child->isTransform()) {
      m.transform = std::static_pointer_cast<TransformNode>(child);
      m.before = trsOf(*m.transform);
      // With row vectors, world = local * parentWorld, so the local matrix is world times the
      // parent's inverse. An object at world x 5 under an unrotated, unscaled parent at x 2 gets a
      // translateX of 3.
      m.after = decompose(world * parentWorld.inverse());
      setTrs(*m.transform, m.after);
    }
    moves->push_back(std::move(m));
  }
  std::vector<std::string> names;
  // The names are taken after the moves, because a node's path depends on where it now sits.
  for (const auto& c : children) names.push_back(scene.partialPathName(*c));
  if (!moves->empty()) {
    recordStep(app, "parent", undoAll, [sp = &scene, moves] {
      for (auto& m : *moves) {
        // Redo reparents through the node kept in the record and fills the record again, so
        // another undo can follow. The stored channels are then set without decomposing again.
        sp->reparent(*m.record.node, m.newParent, &m.record);
        if (m.transform) setTrs(*m.transform, m.after);
      }
    });
  }
  return CommandResult::success(Value(names));
}

CommandResult objExists(Application& app, const ParsedCall& call) {
  const std::string name = call.objects[0].asString();
  Scene& scene = app.scene();
  bool exists;
  // The order of the tests matters: a component such as pCube1.vtx[0] also contains a dot and
  // would otherwise be looked up as an attribute. A name with neither dot nor pattern exists as
  // soon as one node has it, even if several share it.
  if (isComponentName(name))
    exists = parseVertexComponent(scene, name, nullptr).has_value();
  else if (name.find('.') != std::string::npos)
    exists = !scene.findPlug(name).isNull();
  else if (isPattern(name))
    exists = !nodesMatching(scene, name).empty();
  else
    exists = !scene.findAll(name).empty();
  return CommandResult::success(Value(exists ? 1 : 0));
}

CommandResult nodeType(Application& app, const ParsedCall& call) {
  std::string name = call.objects[0].asString();
  std::string error;
  // A vertex is part of the mesh shape, whichever node its name starts from.
  if (isComponentName(name)) {
    auto c = parseVertexComponent(app.scene(), name, &error);
    if (!c) return fail("nodeType", error);
    return CommandResult::success(Value(c->shape->typeName()));
  }
  // An attribute name is cut down to its node, so "pCube1.tx" is looked up as "pCube1". Components
  // were dealt with above.
  if (auto dot = name.find('.'); dot != std::string::npos) name = name.substr(0, dot);
  auto node = findNode(app.scene(), name, &error);
  if (!node) return fail("nodeType", error);
  if (call.has("apiType"))
    return CommandResult::success(Value(std::string(fnTypeName(node->apiType()))));
  return CommandResult::success(Value(node->typeName()));
}

// Lists the deepest nodes first: for a holding b, and b holding c, the result for a is c and then
// b. The starting node itself is not included.
void collectDescendants(const DagNode& node, std::vector<std::shared_ptr<DagNode>>& out) {
  for (const auto& c : node.children()) {
    collectDescendants(*c, out);
    out.push_back(c);
  }
}

// Gathers the parent, all descendants or the direct children of each node, passes them through the
// filters and returns the names in the order found. Nodes outside the DAG are skipped without an
// error.
CommandResult listRelatives(Application& app, const ParsedCall& call) {
  std::vector<std::shared_ptr<Node>> nodes;
  std::string error;
  if (!nodesOf(app, call, true, nodes, &error)) return fail("listRelatives", error);
  std::vector<std::string> types;
  // -type can be given more than once, and a relative passes if it matches one of the types.
  for (const auto* f : call.findAll("type")) types.push_back(f->values[0].asString());
  const bool shapes = call.has("shapes");
  std::vector<std::shared_ptr<DagNode>> found;
  for (const auto& n : nodes) {
    auto dag = std::dynamic_pointer_cast<DagNode>(n);
    if (!dag) continue;
    std::vector<std::shared_ptr<DagNode>> relatives;
    // -parent takes precedence over -allDescendents. The world node is not reported, so a
    // top-level object yields nothing.
    if (call.has("parent")) {
      if (auto p = dag->parentPtr(); p && !p->isWorld()) relatives.push_back(p);
    } else if (call.has("allDescendents")) {
      collectDescendants(*dag, relatives);
    } else {
      relatives = dag->children();
    }
    for (const auto& r : relatives) {
      if (shapes && !r->isShape()) continue;
      if (call.has("noIntermediate") && r->isIntermediate()) continue;
      if (!types.empty() && std::find(types.begin(), types.end(), r->typeName()) == types.end())
        continue;
      // Keeps each relative once: asking for the parent of two siblings gives a single name.
      if (std::find(found.begin(), found.end(), r) == found.end()) found.push_back(r);
    }
  }
  std::vector<std::string> names;
  for (const auto& r : found) names.push_back(displayName(app.scene(), *r, call.has("fullPath")));
  return CommandResult::success(Value(names));
}

CommandResult scriptNode(Application& app, const ParsedCall& call) {
  const std::string name = call.stringValue("name", "script#");
  const auto before = SelectionState::of(app);
  MStatus s;
  auto node = app.scene().createNode("script", name, nullptr, &s);
  if (!node) return fail("scriptNode", s.errorString().asStdString());
  // The type is written host::Value because plain Value means mel::Value in this file. An
  // attribute that the node does not have is skipped.
  auto set = [&](const char* attr, const host::Value& v) {
    MPlug plug = findPlugOnNode(node, attr);
    if (!plug.isNull()) setPlugValue(plug, v);
  };
  // Only flags that were given are written, so the other attributes keep the values the node was
  // created with. Numbers are passed as double, also where the flag is an int.
  if (call.has("scriptType")) set("scriptType", double(call.intValue("scriptType")));
  if (call.has("beforeScript")) set("before", call.stringValue("beforeScript"));
  if (call.has("afterScript")) set("after", call.stringValue("afterScript"));
  if (call.has("sourceType"))
    set("sourceType", call.stringValue("sourceType") == "python" ? 1.0 : 0.0);
  recordCreation(app, "scriptNode", {node}, before);
  return CommandResult::success(Value(node->name()));
}

}  // namespace

void app::installNodeCommands(Application& app) {
  // Builds one spec from a row of the table below. An object maximum of -1 sets no upper limit.
  auto add = [&app](const char* name, std::vector<FlagSpec> flags, int minObjects, int maxObjects,
                    bool undoable, CommandResult (*run)(Application&, const ParsedCall&)) {
    mel::CommandSpec spec;
    spec.name = name;
    spec.flags = std::move(flags);
    spec.objects = {ArgType::String, minObjects, maxObjects};
    spec.undoable = undoable;
    // `run` is copied because it is a parameter of `add` and is gone by the time a command is
    // called; `app` is a reference and must stay alive.
    spec.handler = [&app, run](const ParsedCall& call, mel::Interpreter&) {
      return run(app, call);
    };
    app.addCommand(std::move(spec));
  };
  add("createNode",
      {flag("n", "name", {ArgType::String}), flag("p", "parent", {ArgType::String}),
       flag("ss", "skipSelect")},
      1, 1, true, createNode);
  // The minimum is zero because the handler falls back on the selection.
  add("delete", {}, 0, -1, true, deleteCommand);
  add("rename", {flag("is", "ignoreShape")}, 1, 2, true, rename);
  add("parent",
      {flag("w", "world"), flag("r", "relative"), flag("s", "shape"), flag("a", "absolute")}, 1, -1,
      true, parent);
  // The query commands are registered as not undoable: they change nothing and record no step.
  add("objExists", {}, 1, 1, false, objExists);
  add("nodeType", {flag("api", "apiType")}, 1, 1, false, nodeType);
  add("listRelatives",
      {flag("c", "children"), flag("s", "shapes"), flag("p", "parent"),
       flag("ad", "allDescendents"), flag("f", "fullPath"), flag("ni", "noIntermediate"),
       flag("typ", "type", {ArgType::String}, false, true)},
      0, -1, false, listRelatives);
  add("scriptNode",
      {flag("n", "name", {ArgType::String}), flag("st", "scriptType", {ArgType::Int}),
       flag("bs", "beforeScript", {ArgType::String}), flag("as", "afterScript", {ArgType::String}),
       flag("stp", "sourceType", {ArgType::String})},
      0, 0, true, scriptNode);
}

}  // namespace host
