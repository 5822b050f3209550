// Shared pieces of the scene commands: lookups, component names, display names and undo steps.
#include "app/commands/scene/SceneCommandSupport.h"

#include <algorithm>
#include <charconv>

#include "mesh/Mesh.h"
#include "scene/MeshAccess.h"

namespace host::scenecmd {

FlagSpec flag(const char* shortName, const char* longName, std::vector<ArgType> args,
              bool queryable, bool multiUse) {
  FlagSpec f;
  f.shortName = shortName;
  f.longName = longName;
  f.args = std::move(args);
  f.inQuery = queryable;
  f.multiUse = multiUse;
  return f;
}

CommandResult fail(std::string_view command, std::string_view text) {
  return CommandResult::failure(std::string(command) + ": " + std::string(text));
}

std::shared_ptr<Node> findNode(Scene& scene, std::string_view name, std::string* error) {
  MStatus s;
  auto node = scene.find(name, &s);
  if (!node && error) *error = s.errorString().asStdString();
  return node;
}

// A pattern with a '|' is matched against full paths. Without a leading '|' it may start at any
// depth: "grp|a*" becomes "*|grp|a*", which matches "|grp|a1" and "|top|grp|a1".
std::vector<std::shared_ptr<Node>> nodesMatching(const Scene& scene, std::string_view pattern) {
  std::vector<std::shared_ptr<Node>> out;
  const bool byPath = pattern.find('|') != std::string_view::npos;
  const std::string full =
      byPath && pattern.front() != '|' ? "*|" + std::string(pattern) : std::string(pattern);
  for (const auto& n : scene.nodes()) {
    // Nodes outside the DAG have no path, and the cast below relies on this skip.
    if (byPath && !n->isDag()) continue;
    const std::string name =
        byPath ? Scene::fullPathName(static_cast<const DagNode&>(*n)) : n->name();
    if (globMatch(full, name)) out.push_back(n);
  }
  return out;
}

namespace {

// The nodes an object name stands for: every match of a pattern, else the one node it names. False
// with "No object matches name: …" (or the ambiguity) in *error when there is none.
bool nodesNamed(Scene& scene, const std::string& name, std::vector<std::shared_ptr<Node>>& found,
                std::string* error) {
  if (isPattern(name)) {
    found = nodesMatching(scene, name);
    if (found.empty() && error) *error = "No object matches name: " + name;
    return !found.empty();
  }
  auto node = findNode(scene, name, error);
  found.assign(node ? 1 : 0, node);
  return node != nullptr;
}

}  // namespace

// A node matched twice, as by "a1" and "a*", is listed once, at its first place. An empty
// selection still counts as success with `out` empty. After a failure `out` can hold nodes of the
// earlier names, so it is not to be used.
bool nodesOf(Application& app, const ParsedCall& call, bool selectionIfNone,
             std::vector<std::shared_ptr<Node>>& out, std::string* error) {
  out.clear();
  auto addUnique = [&](const std::shared_ptr<Node>& n) {
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  };
  if (call.objects.empty() && selectionIfNone) {
    for (const auto& item : app.selection().items())
      if (auto n = sharedObjectAs<Node>(item.node)) addUnique(n);
    return true;
  }
  for (const auto& o : call.objects) {
    const std::string name = o.asString();
    if (isComponentName(name)) {
      if (error) *error = name + " is a component; give the object";
      return false;
    }
    std::vector<std::shared_ptr<Node>> found;
    if (!nodesNamed(app.scene(), name, found, error)) return false;
    for (const auto& n : found) addUnique(n);
  }
  return true;
}

MDagPath pathOf(const std::shared_ptr<Node>& node) {
  MDagPath path;
  if (node && node->isDag()) MDagPath::getAPathTo(MObject(node), path);
  return path;
}

std::string displayName(const Scene& scene, const Node& node, bool longNames) {
  if (!node.isDag()) return node.name();
  const auto& dag = static_cast<const DagNode&>(node);
  return longNames ? Scene::fullPathName(dag) : scene.partialPathName(dag);
}

// A shape passed in directly is returned even when intermediate; the filter applies only to a
// transform's children. One plain and one intermediate shape give the plain one, two plain ones
// give null.
std::shared_ptr<MeshShape> meshShapeOf(const std::shared_ptr<Node>& node) {
  if (auto shape = std::dynamic_pointer_cast<MeshShape>(node)) return shape;
  auto dag = std::dynamic_pointer_cast<DagNode>(node);
  if (!dag || !dag->isTransform()) return nullptr;
  std::shared_ptr<MeshShape> found;
  for (const auto& child : dag->children()) {
    auto shape = std::dynamic_pointer_cast<MeshShape>(child);
    if (!shape || shape->isIntermediate()) continue;
    if (found) return nullptr;  // several shapes: the name does not say which
    found = shape;
  }
  return found;
}

bool isComponentName(std::string_view text) { return text.find(".vtx[") != std::string_view::npos; }

namespace {

// The whole text must be a number: "3a" stops early, "-1" parses but is below zero, and a value
// too large for int sets `ec`. `out` may have been changed even when the result is false.
bool parseIndex(std::string_view text, int& out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && out >= 0;
}

}  // namespace

std::optional<VertexComponent> parseVertexComponent(Scene& scene, std::string_view text,
                                                    std::string* error) {
  auto failWith = [&](std::string message) -> std::optional<VertexComponent> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  const auto at = text.find(".vtx[");
  if (at == std::string_view::npos || at == 0 || text.back() != ']')
    return failWith("Not a vertex component: " + std::string(text));
  const std::string_view objectName = text.substr(0, at);
  // Skips the five characters of ".vtx[" and leaves off the "]": in "box.vtx[0:8]" `at` is 3 and
  // the size 12, so 3 characters from position 8 give "0:8".
  const std::string_view inside = text.substr(at + 5, text.size() - at - 6);
  VertexComponent c;
  std::string why;
  c.object = findNode(scene, objectName, &why);
  if (!c.object) return failWith(why);
  c.shape = meshShapeOf(c.object);
  if (!c.shape) return failWith(std::string(objectName) + " is not a mesh");
  const Mesh* mesh = meshOf(MObject(std::static_pointer_cast<Node>(c.shape)));
  const int count = mesh ? mesh->numVertices() : 0;
  // The defaults serve "*". On a mesh with no vertices `last` is -1, the loop below adds nothing,
  // and the component is returned empty.
  int first = 0, last = count - 1;
  if (inside != "*") {
    const auto colon = inside.find(':');
    // A single index uses the comma operator to copy `first` to `last`, so "3" runs from 3 to 3.
    // With "1:2:3" the part after the first colon is "2:3", which parseIndex refuses.
    const bool ok = colon == std::string_view::npos
                        ? parseIndex(inside, first) && (last = first, true)
                        : parseIndex(inside.substr(0, colon), first) &&
                              parseIndex(inside.substr(colon + 1), last);
    if (!ok || last < first) return failWith("Bad vertex index in " + std::string(text));
    // `first` is at least 0 and not above `last` here, so this one test puts the whole range
    // inside the mesh.
    if (last >= count)
      return failWith(std::string(text) + ": " + std::string(objectName) + " has " +
                      std::to_string(count) + " vertices");
  }
  for (int v = first; v <= last; ++v) c.vertices.push_back(v);
  return c;
}

// Needs ascending ids without repeats. For {0, 1, 2, 3, 7}, `j` runs from 0 to 3 and gives "0:3",
// then `i` is 4 and gives "7". A repeated id would break the run and be named twice.
std::vector<std::string> vertexSetNames(const std::string& objectName,
                                        const std::vector<int>& sorted) {
  std::vector<std::string> out;
  for (size_t i = 0; i < sorted.size();) {
    size_t j = i;
    while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
    const std::string range = i == j ? std::to_string(sorted[i])
                                     : std::to_string(sorted[i]) + ":" + std::to_string(sorted[j]);
    out.push_back(objectName + ".vtx[" + range + "]");
    i = j + 1;
  }
  return out;
}

// Unlike nodesOf, this takes components too and keeps duplicates. A false return can leave `out`
// partly filled.
bool targetsOf(Application& app, const std::vector<mel::Value>& names, Targets& out,
               std::string* error) {
  out = {};
  if (names.empty()) {
    for (const auto& item : app.selection().items()) {
      auto node = sharedObjectAs<Node>(item.node);
      if (!node) continue;
      if (auto* set = objectAs<VertexSetObject>(item.component)) {
        VertexComponent c;
        c.object = node;
        c.shape = meshShapeOf(node);
        // A selected item with no single mesh shape is passed over, where the same case given by
        // name is an error.
        if (!c.shape) continue;
        // The mesh may have lost vertices since they were selected; those drop out.
        const Mesh* mesh = meshOf(MObject(std::static_pointer_cast<Node>(c.shape)));
        const int count = mesh ? mesh->numVertices() : 0;
        for (int v : set->vertices)
          if (v < count) c.vertices.push_back(v);
        // Added even when no vertex is left, so callers have to expect an empty list.
        out.components.push_back(std::move(c));
      } else {
        out.nodes.push_back(node);
      }
    }
    return true;
  }
  for (const auto& v : names) {
    const std::string name = v.asString();
    if (isComponentName(name)) {
      auto c = parseVertexComponent(app.scene(), name, error);
      if (!c) return false;
      out.components.push_back(std::move(*c));
      continue;
    }
    std::vector<std::shared_ptr<Node>> found;
    if (!nodesNamed(app.scene(), name, found, error)) return false;
    out.nodes.insert(out.nodes.end(), found.begin(), found.end());
  }
  return true;
}

std::string blockedChannel(const TransformNode& node, const char* channel) {
  auto attr = node.findAttribute(channel);
  if (!attr) return {};
  std::vector<const Attribute*> plugs = {attr.get()};
  // The channel itself comes first, then its children, because a lock or connection on one child
  // blocks the whole. The first hit is reported, a lock before a connection on the same plug.
  for (const auto& c : attr->children) plugs.push_back(c.get());
  for (const Attribute* a : plugs) {
    const PlugKey key = keyOf(a);
    if (node.isPlugLocked(key))
      return "The attribute '" + node.name() + "." + a->longName +
             "' is locked and cannot be changed";
    if (node.inputs.count(key))
      return node.name() + "." + a->longName + " has an incoming connection";
  }
  return {};
}

double shortestDouble(float value) {
  char text[64];
  // The float overload writes the fewest digits that read back as the same float; widening to
  // double first would bring out the digits of 0.6000000238.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc()) return value;
  double out = value;
  std::from_chars(text, end, out);
  return out;
}

MMatrix worldMatrix(const std::shared_ptr<Node>& node) {
  MDagPath path = pathOf(node);
  // Null and non-DAG nodes get the identity matrix.
  return path.isValid() ? path.inclusiveMatrix() : MMatrix();
}

void recordStep(Application& app, const std::string& what, std::function<void()> undo,
                std::function<void()> redo) {
  if (!app.undoRecording()) return;
  app.recordUndo(what, std::move(undo), std::move(redo));
}

void SelectionState::apply(Application& app) const {
  app.selection().clear();
  app.selection().adjust(items, MGlobal::kAddToList);
}

void recordCreation(Application& app, const std::string& what,
                    std::vector<std::shared_ptr<Node>> nodes, const SelectionState& before) {
  if (!app.undoRecording()) return;
  // Shared by both closures: undo fills it through deleteNodes and redo reads it in restore, so
  // redo relies on undo having run before.
  auto record = std::make_shared<DeletionRecord>();
  SelectionState after = SelectionState::of(app);
  // Pointers, because [=] would otherwise try to copy the application itself. Both objects must
  // outlive the recorded step.
  Scene* scene = &app.scene();
  Application* a = &app;
  recordStep(
      app, what,
      [=] {
        scene->deleteNodes(nodes, record.get());
        before.apply(*a);
      },
      [=] {
        scene->restore(*record);
        after.apply(*a);
      });
}

// The closures keep the shape and both snapshots alive for as long as the step exists. `before`
// and `after` are dereferenced at undo and redo, so neither may be null.
void recordMeshChange(Application& app, const std::string& what,
                      const std::shared_ptr<MeshShape>& shape, std::shared_ptr<const Mesh> before,
                      std::shared_ptr<const Mesh> after) {
  // The shape gets a fresh copy each time, so later edits never reach the kept snapshots.
  auto put = [shape](const std::shared_ptr<const Mesh>& mesh) {
    setMeshOf(MObject(std::static_pointer_cast<Node>(shape)), std::make_shared<Mesh>(*mesh));
  };
  recordStep(
      app, what, [=] { put(before); }, [=] { put(after); });
}

std::string joinNames(const std::vector<std::string>& names) {
  std::string out;
  // The separator depends on `out` being non-empty: {"a", "b"} adds "a", then ", b".
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace host::scenecmd
