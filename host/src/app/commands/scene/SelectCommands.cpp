// Selection commands: select and ls.
//   select pPlane1;  select -add pCube1;  select -d pPlane1;  select -tgl pCube1;  select -cl;
//   select pPlane1.vtx[0:8];  select -all;
//   ls;  ls -sl;  ls -type mesh;  ls -dag -long;  ls -shapes;  ls -transforms "pPlane*";  ls -sl -fl;
#include <algorithm>
#include <set>

#include "app/commands/AppCommands.h"
#include "app/commands/scene/SceneCommandSupport.h"

namespace host {

namespace {

using namespace scenecmd;
using mel::Value;

// When several mode flags are given, the first in this order wins: -add with -deselect deselects.
// -replace is not tested, because replacing is what remains when no other mode is named.
MGlobal::ListAdjustment adjustmentOf(const ParsedCall& call) {
  if (call.has("deselect")) return MGlobal::kRemoveFromList;
  if (call.has("toggle")) return MGlobal::kXORWithList;
  if (call.has("addFirst")) return MGlobal::kAddToHeadOfList;
  if (call.has("add")) return MGlobal::kAddToList;
  return MGlobal::kReplaceList;
}

// Every object an artist means by "all": the top-level transforms, cameras aside.
std::vector<std::shared_ptr<Node>> allObjects(Scene& scene) {
  std::vector<std::shared_ptr<Node>> out;
  for (const auto& child : scene.world()->children()) {
    if (!child->isTransform()) continue;
    // Looks only at the direct children, so a transform with a camera shape right below it is left
    // out, while a group that holds such a transform is still listed.
    const bool camera = std::any_of(child->children().begin(), child->children().end(),
                                    [](const auto& c) { return c->hasFn(MFn::kCamera); });
    if (!camera) out.push_back(child);
  }
  return out;
}

// Applies a vertex request to the selection: the shape's selected set is combined with `vertices`.
void adjustVertices(ActiveSelection& selection, const VertexComponent& c,
                    MGlobal::ListAdjustment mode) {
  const auto shapeNode = std::static_pointer_cast<Node>(c.shape);
  // A set keeps the vertices sorted and free of duplicates, whatever order the request came in.
  std::set<int> now;
  SelectionItem old;
  for (const auto& item : selection.items()) {
    auto* set = objectAs<VertexSetObject>(item.component);
    // Only items that carry vertices of this same shape count; the shape selected as a whole
    // object is left alone.
    if (set && objectAs<Node>(item.node) == shapeNode.get()) {
      now.insert(set->vertices.begin(), set->vertices.end());
      old = item;
    }
  }
  // Works out the final set first. With vertices 1 and 2 selected, toggling 2 and 3 leaves 1 and
  // 3; removing 2 and 3 leaves 1, as a vertex that is not selected is simply passed over.
  for (int v : c.vertices) {
    switch (mode) {
      case MGlobal::kRemoveFromList: now.erase(v); break;
      case MGlobal::kXORWithList:
        if (!now.erase(v)) now.insert(v);
        break;
      default: now.insert(v); break;
    }
  }
  // The old item is taken out whole and a new one put in, so the shape has one item with the
  // combined set. As a result it moves to the end of the selection, or to the head with -addFirst.
  if (!old.node.isNull()) selection.adjust({old}, MGlobal::kRemoveFromList);
  // When no vertex is left the shape's vertex item stays out, and no item with an empty set is
  // added.
  if (now.empty()) return;
  SelectionItem item = selectionItemFor(MObject(shapeNode));
  item.component =
      MObject(std::make_shared<VertexSetObject>(std::vector<int>(now.begin(), now.end())));
  // `now` already reflects a removal or a toggle. Passing those modes on would apply them a second
  // time, so they become a plain add here.
  selection.adjust(
      {item}, mode == MGlobal::kAddToHeadOfList ? MGlobal::kAddToHeadOfList : MGlobal::kAddToList);
}

CommandResult select(Application& app, const ParsedCall& call) {
  const auto before = SelectionState::of(app);
  ActiveSelection& selection = app.selection();
  std::string error;
  if (call.has("clear")) {
    selection.clear();
  } else {
    // Every name is resolved before the selection changes; then they apply in the order given.
    std::vector<Targets> resolved;
    // With -all, any names given are ignored.
    if (call.has("all")) {
      resolved.push_back({{}, allObjects(app.scene())});
    } else {
      for (const auto& o : call.objects) {
        Targets t;
        // Resolved one name at a time to keep the order given. The first bad name ends the command
        // with the selection as it was and no undo step recorded.
        if (!targetsOf(app, {o}, t, &error)) return fail("select", error);
        resolved.push_back(std::move(t));
      }
    }
    MGlobal::ListAdjustment mode = adjustmentOf(call);
    // Replacing is done as one clear followed by adds. If the mode stayed at replace, in "select a
    // b" the second name would throw out the first. With no names at all this leaves the selection
    // empty.
    if (mode == MGlobal::kReplaceList) {
      selection.clear();
      mode = MGlobal::kAddToList;
    }
    for (const Targets& t : resolved) {
      std::vector<SelectionItem> items;
      for (const auto& n : t.nodes) items.push_back(selectionItemFor(MObject(n)));
      // Within one name, whole nodes are applied first and vertices after them, with the same
      // mode.
      selection.adjust(items, mode);
      for (const auto& c : t.components) adjustVertices(selection, c, mode);
    }
  }
  // Undo and redo put back whole selections and do not repeat the adjustment, so toggling needs no
  // inverse. -clear reaches this point too and can be undone.
  const auto after = SelectionState::of(app);
  Application* a = &app;
  recordStep(
      app, "select", [before, a] { before.apply(*a); }, [after, a] { after.apply(*a); });
  return CommandResult::success();
}

// Names of a vertex set, as runs or one per vertex.
void addVertexNames(const std::string& object, const std::vector<int>& vertices, bool flatten,
                    std::vector<std::string>& out) {
  if (!flatten) {
    auto names = vertexSetNames(object, vertices);
    out.insert(out.end(), names.begin(), names.end());
    return;
  }
  for (int v : vertices) out.push_back(object + ".vtx[" + std::to_string(v) + "]");
}

// The object name components are shown with: the transform above a shape.
std::string componentOwnerName(const Scene& scene, const MeshShape& shape, bool longNames) {
  // A shape with no parent, or directly under the world, has no transform to be named by and
  // appears under its own name.
  const DagNode* owner = shape.parent() && !shape.parent()->isWorld() ? shape.parent() : &shape;
  return displayName(scene, *owner, longNames);
}

CommandResult ls(Application& app, const ParsedCall& call) {
  Scene& scene = app.scene();
  const bool longNames = call.has("long");
  const bool flatten = call.has("flatten");
  std::vector<std::string> types;
  for (const auto* f : call.findAll("type")) types.push_back(f->values[0].asString());
  // The filters combine: a node must pass each one given. Several -type flags are alternatives,
  // compared with the exact type name, so a base type does not match types derived from it.
  auto keep = [&](const Node& n) {
    if (call.has("dag") && !n.isDag()) return false;
    if (call.has("shapes") && !n.hasFn(MFn::kShape)) return false;
    if (call.has("transforms") && !n.hasFn(MFn::kTransform)) return false;
    // isDag has to be tested before the cast, since plain dependency nodes cannot be read as
    // DagNode. Such nodes pass this filter.
    if (call.has("noIntermediate") && n.isDag() && static_cast<const DagNode&>(n).isIntermediate())
      return false;
    if (!types.empty() && std::find(types.begin(), types.end(), n.typeName()) == types.end())
      return false;
    return true;
  };
  std::vector<std::string> out;
  // Guards against listing a node twice, for instance when it occurs in several selection items.
  // Nodes are compared by address, as short names need not be unique.
  std::vector<const Node*> listed;
  auto addNode = [&](const Node& n) {
    if (!keep(n) || std::find(listed.begin(), listed.end(), &n) != listed.end()) return;
    listed.push_back(&n);
    out.push_back(displayName(scene, n, longNames));
  };
  // The objects given narrow the list to what they name.
  std::vector<std::shared_ptr<Node>> named;
  const bool filterByName = !call.objects.empty();
  for (const auto& o : call.objects) {
    const std::string name = o.asString();
    // Vertex names are written out at once and add nothing to `named`. Since filterByName is still
    // true, "ls pPlane1.vtx[0:2]" lists just those vertices and no nodes. The filters are applied
    // to the shape, so -transforms drops them; a name that cannot be parsed is skipped without an
    // error.
    if (isComponentName(name)) {
      if (auto c = parseVertexComponent(scene, name, nullptr);
          c && keep(*c->shape) && !call.has("selection"))
        addVertexNames(componentOwnerName(scene, *c->shape, longNames), c->vertices, flatten, out);
      continue;
    }
    auto found = isPattern(name) ? nodesMatching(scene, name) : scene.findAll(name);
    named.insert(named.end(), found.begin(), found.end());
  }
  auto isNamed = [&](const Node* n) {
    // With no objects given, any node counts as named and only the filters narrow the list.
    return !filterByName ||
           std::any_of(named.begin(), named.end(), [&](const auto& m) { return m.get() == n; });
  };
  if (call.has("selection")) {
    // Follows the order of the selection, whereas the branch below follows the scene's node order,
    // not that of the names given.
    for (const auto& item : app.selection().items()) {
      auto* n = objectAs<Node>(item.node);
      if (!n || !isNamed(n)) continue;
      // The cast to MeshShape relies on vertex sets being attached to mesh shapes only, as
      // adjustVertices does. A new kind of shape with vertex components would need its own case
      // here.
      if (auto* set = objectAs<VertexSetObject>(item.component)) {
        if (keep(*n))
          addVertexNames(componentOwnerName(scene, static_cast<const MeshShape&>(*n), longNames),
                         set->vertices, flatten, out);
      } else {
        addNode(*n);
      }
    }
  } else {
    for (const auto& n : scene.nodes())
      if (isNamed(n.get())) addNode(*n);
  }
  return CommandResult::success(Value(out));
}

}  // namespace

void app::installSelectCommands(Application& app) {
  mel::CommandSpec sel;
  sel.name = "select";
  // select records an undo step and is marked so; ls only reads the scene and is not.
  sel.undoable = true;
  sel.flags = {flag("r", "replace"),  flag("add", "add"),    flag("af", "addFirst"),
               flag("d", "deselect"), flag("tgl", "toggle"), flag("cl", "clear"),
               flag("all", "all"),    flag("ne", "noExpand")};
  sel.objects = {ArgType::String, 0, -1};
  sel.handler = [&app](const ParsedCall& call, mel::Interpreter&) { return select(app, call); };
  app.addCommand(std::move(sel));

  mel::CommandSpec list;
  list.name = "ls";
  // ls gathers -type with findAll, so "ls -type mesh -type transform" lists nodes of both types.
  list.flags = {flag("sl", "selection"), flag("typ", "type", {ArgType::String}, false, true),
                flag("dag", "dag"),      flag("l", "long"),
                flag("s", "shapes"),     flag("tr", "transforms"),
                flag("fl", "flatten"),   flag("ni", "noIntermediate")};
  list.objects = {ArgType::String, 0, -1};
  list.handler = [&app](const ParsedCall& call, mel::Interpreter&) { return ls(app, call); };
  app.addCommand(std::move(list));
}

}  // namespace host
