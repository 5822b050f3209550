// The scene: node creation and naming, paths and lookup, reparenting and deletion.
#include "scene/Scene.h"

#include "scene/BuiltInTypes.h"
#include "scene/NodeTypes.h"

#include <maya/MPxNode.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

namespace host {

namespace {

// Keeps a scene's nodes in a flat list, with the DAG nodes also linked into a tree under a world
// node that is not in the list. nameCounts_ mirrors the names in the list, so code that adds,
// removes or renames a node has to keep it in step, and uniqueName relies on it to pick free
// names. Rename, reparent and delete check their preconditions before they change anything; the
// last two can fill a record from which undoReparent and restore put things back. Lookup leads
// from a name or path to a node and on to a plug.
std::shared_ptr<const NodeType> worldType() {
  // Built on the first call and shared by all scenes.
  static const auto type = [] {
    auto t = std::make_shared<NodeType>();
    t->name = "world";
    t->apiType = MFn::kWorld;
    return t;
  }();
  return type;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Splits "pPlane12" into "pPlane" and "12".
std::pair<std::string, std::string> splitTrailingNumber(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && isDigit(name[end - 1])) --end;
  // Either half may be empty: "12" gives an empty base, and "arm" an empty number.
  return {std::string(name.substr(0, end)), std::string(name.substr(end))};
}

// Parents come before their children in the output.
void collectSubtree(const std::shared_ptr<DagNode>& node, std::vector<std::shared_ptr<Node>>& out) {
  out.push_back(node);
  for (auto& c : node->children()) collectSubtree(c, out);
}

// Climbs from the candidate to the top, so the cost is its depth and not the size of the subtree.
// The root itself counts as inside.
bool isInSubtree(const DagNode* candidate, const DagNode& root) {
  for (const DagNode* n = candidate; n; n = n->parent())
    if (n == &root) return true;
  return false;
}

}  // namespace

// The world belongs to the scene but enters neither nodes_ nor nameCounts_, which is why several
// methods treat it apart.
Scene::Scene() : world_(std::make_shared<DagNode>(worldType())) { world_->setScene(this); }

namespace {
Scene* current = nullptr;
}

Scene::~Scene() {
  // Nodes can outlive the scene through shared pointers held elsewhere, such as in a
  // DeletionRecord. Clearing takes their scene pointer away so that it does not dangle.
  clear();
  if (current == this) current = nullptr;  // never leave the API on a dead scene
}

// '#' is allowed because uniqueName replaces it with a number; it does not stay in the final name.
bool Scene::isValidName(std::string_view name) {
  if (name.empty() || isDigit(name[0])) return false;
  // The cast matters: std::isalnum has undefined behaviour for negative char values.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#';
  });
}

// Names are counted, not just listed, since nodes under different parents may share one. If
// `except` holds the name and the count is 1, the name is free to it; with a count of 2 another
// node has it too.
bool Scene::nameTaken(std::string_view name, const Node* except) const {
  const auto found = nameCounts_.find(std::string(name));
  if (found == nameCounts_.end()) return false;
  const bool exceptHoldsIt =
      except && except != world_.get() && except->scene() == this && except->name() == name;
  return found->second > (exceptHoldsIt ? 1u : 0u);
}

void Scene::addName(const std::string& name) { ++nameCounts_[name]; }

void Scene::dropName(const std::string& name) {
  const auto found = nameCounts_.find(name);
  if (found == nameCounts_.end()) return;
  if (--found->second == 0) nameCounts_.erase(found);
  // A freed name may have a lower number than the hint remembers, so the hints are dropped.
  // addName need not do this: taking a name cannot free a lower number.
  firstFreeHint_.clear();
}

void Scene::nodeRenamed(const Node& node, const std::string& from, const std::string& to) {
  if (&node == world_.get()) return;  // the world is not in the node list
  dropName(from);
  addName(to);
}

// Without a '#', a free name is returned as it is, and a taken one loses its trailing number and
// is counted up from 1. If pPlane12 is taken, the result is pPlane1 when that is free, not
// pPlane13.
std::string Scene::uniqueName(std::string_view requested, const Node* except) const {
  std::string base(requested);
  std::string suffix;
  auto hash = base.find('#');
  if (hash != std::string::npos) {
    // The number goes where the first '#' stands and any further ones are dropped: "arm#_geo"
    // becomes arm1_geo, then arm2_geo. The suffix has to be copied before the base is cut.
    suffix = base.substr(hash + 1);
    base.erase(hash);
    suffix.erase(std::remove(suffix.begin(), suffix.end(), '#'), suffix.end());
  } else {
    if (!nameTaken(base, except)) return base;
    base = splitTrailingNumber(requested).first;
  }
  // A name may not start with a digit ("#" alone would give "1").
  if (base.empty()) base = "_";
  // The hint holds only for names taken by any node: a node's own name counts as free to it.
  const std::string hintKey = base + '#' + suffix;
  unsigned long n = 1;
  // Starting from the hint keeps a long run of creations with one base name from testing all the
  // lower numbers again each time.
  if (!except) {
    const auto hint = firstFreeHint_.find(hintKey);
    if (hint != firstFreeHint_.end()) n = hint->second;
  }
  for (;; ++n) {
    std::string candidate = base + std::to_string(n) + suffix;
    if (!nameTaken(candidate, except)) {
      // The number is stored although nobody has taken the name yet; if it is still free at the
      // next call, the search stops at once.
      if (!except) firstFreeHint_[hintKey] = n;
      return candidate;
    }
  }
}

// The number stays at the end: pPlane12 gives pPlaneShape12.
std::string Scene::shapeNameFor(std::string_view transformName) {
  auto [base, number] = splitTrailingNumber(transformName);
  return base + "Shape" + number;
}

std::shared_ptr<Node> Scene::createNode(std::string_view typeName, std::string_view name,
                                        const std::shared_ptr<DagNode>& parent, MStatus* status) {
  auto fail = [&](MStatus s) -> std::shared_ptr<Node> {
    if (status) *status = s;
    return nullptr;
  };
  auto type = nodeTypes().find(typeName);
  if (!type)
    return fail(MStatus(MS::kNotFound, MString("Unknown node type: " + std::string(typeName))));
  if (!name.empty() && !isValidName(name))
    return fail(MStatus(MS::kInvalidParameter, MString("Invalid node name: " + std::string(name))));
  // Stays null when no parent was given; a DAG node then ends up below the world.
  std::shared_ptr<DagNode> under = parent;
  if (type->isDag()) {
    if (under) {
      if (under->scene() != this)
        return fail(MStatus(MS::kInvalidParameter, "The parent is not in this scene"));
      if (!under->isTransform() && !under->isWorld())
        return fail(MStatus(MS::kInvalidParameter, MString(under->name() + " is not a transform")));
    }
    // A shape cannot sit directly below the world, so it gets a transform of its own. For a mesh
    // that is polySurface1 or the next free number.
    if (type->isShape() && (!under || under->isWorld())) {
      std::string base = type->name == "mesh" ? "polySurface" : type->name;
      MStatus s;
      // The recursion goes one level deep, as a transform is not a shape. It comes after the
      // checks on the shape's type and name, so a bad name leaves no stray transform behind.
      auto transform = createNode("transform", base + "#", nullptr, &s);
      if (!transform) return fail(s);
      under = std::static_pointer_cast<DagNode>(transform);
    }
  } else if (under && !under->isWorld()) {
    return fail(MStatus(MS::kInvalidParameter,
                        MString(type->name + " is not a DAG node and takes no parent")));
  }

  auto node = type->make(type);
  std::string requested(name);
  // A shape takes its name from the transform above it, so polySurface3 gets polySurfaceShape3;
  // other nodes get their type name and a number.
  if (requested.empty())
    requested = type->isShape() && under && !under->isWorld() ? shapeNameFor(under->name())
                                                              : type->name + "#";
  // Named before it is inserted, so that insertNode counts the final name.
  node->setName(uniqueName(requested));
  insertNode(node, nodes_.size());
  if (type->isDag()) std::static_pointer_cast<DagNode>(node)->linkTo(under ? under : world_);
  // Runs last, so plug-in code finds the node named, in the scene and linked to its parent.
  if (MPxNode* user = node->userNode()) user->postConstructor();
  if (status) *status = MS::kSuccess;
  return node;
}

void Scene::insertNode(const std::shared_ptr<Node>& node, std::size_t order) {
  // A recorded position can lie past the end if the list has become shorter since; the node is
  // then appended.
  order = std::min(order, nodes_.size());
  nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(order), node);
  node->setScene(this);
  addName(node->name());
}

MStatus Scene::rename(Node& node, std::string_view newName, std::string* oldName) {
  if (&node == world_.get()) return MStatus(MS::kInvalidParameter, "The world cannot be renamed");
  if (node.scene() != this)
    return MStatus(MS::kInvalidParameter, MString(node.name() + " is not in the scene"));
  if (node.locked)
    return MStatus(MS::kFailure, MString("Cannot rename locked node " + node.name()));
  if (!isValidName(newName))
    return MStatus(MS::kInvalidParameter, MString("Invalid node name: " + std::string(newName)));
  // Written only once the checks have passed, so a refused rename leaves the caller's string
  // alone.
  if (oldName) *oldName = node.name();
  // The node itself is excepted, so renaming it to its present name changes nothing. The name
  // given may differ from the one asked for, and callers should read it back from the node.
  node.setName(uniqueName(newName, &node));
  return MS::kSuccess;
}

// The world is left out: a top-level node gives "|a", and the world itself an empty string.
std::string Scene::fullPathName(const DagNode& node) {
  std::string path;
  for (const DagNode* n = &node; n && !n->isWorld(); n = n->parent()) path = "|" + n->name() + path;
  return path;
}

// Gives the shortest path that still names one node. With |a|s and |b|s in the scene, "|s" matches
// twice, so the first becomes "a|s". The cost grows with the number of nodes times the depth.
std::string Scene::partialPathName(const DagNode& node) const {
  std::string full = fullPathName(node);
  // Try ever longer suffixes, each starting at a '|'; the full path itself is always unique.
  std::size_t pos = full.size();
  while (pos > 0) {
    pos = full.rfind('|', pos - 1);
    std::string suffix = full.substr(pos);  // "|a|b"
    std::size_t matches = 0;
    for (auto& n : nodes_) {
      if (!n->isDag() || n->name() != node.name()) continue;
      std::string other = fullPathName(static_cast<const DagNode&>(*n));
      // The length test comes first because the subtraction is unsigned and would wrap for a
      // shorter path.
      if (other.size() >= suffix.size() &&
          other.compare(other.size() - suffix.size(), suffix.size(), suffix) == 0)
        ++matches;
    }
    // The node itself is among the matches when it is in the scene, so 1 means no other node fits.
    // The leading '|' is cut off, as it would make the path absolute.
    if (matches <= 1) return suffix.substr(1);
  }
  // Reached when even the full path is the ending of another: with |s and |a|s, the first can only
  // be named with its leading '|'.
  return full;
}

std::vector<std::shared_ptr<Node>> Scene::findAll(std::string_view nameOrPath) const {
  std::vector<std::shared_ptr<Node>> out;
  if (nameOrPath.empty()) return out;
  // A plain name matches DAG and other nodes alike; a path can match only DAG nodes.
  if (nameOrPath.find('|') == std::string_view::npos) {
    for (auto& n : nodes_)
      if (n->name() == nameOrPath) out.push_back(n);
    return out;
  }
  bool absolute = nameOrPath.front() == '|';
  // The added '|' makes a relative path match whole names only: "b|c" finds |a|b|c but not
  // |a|xb|c.
  std::string suffix = absolute ? std::string(nameOrPath) : "|" + std::string(nameOrPath);
  std::string leaf = suffix.substr(suffix.rfind('|') + 1);
  for (auto& n : nodes_) {
    // Comparing the last name first saves building the full path of nodes that cannot match.
    if (!n->isDag() || n->name() != leaf) continue;
    std::string full = fullPathName(static_cast<const DagNode&>(*n));
    if (absolute ? full == suffix
                 : full.size() >= suffix.size() &&
                       full.compare(full.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(n);
  }
  return out;
}

// The status separates the two failures: kNotFound for no match, kInvalidParameter for an
// ambiguous name.
std::shared_ptr<Node> Scene::find(std::string_view nameOrPath, MStatus* status) const {
  auto all = findAll(nameOrPath);
  if (all.size() == 1) {
    if (status) *status = MS::kSuccess;
    return all.front();
  }
  if (status)
    *status =
        all.empty()
            ? MStatus(MS::kNotFound, MString("No object matches name: " + std::string(nameOrPath)))
            : MStatus(MS::kInvalidParameter,
                      MString("More than one object matches name: " + std::string(nameOrPath)));
  return nullptr;
}

MPlug Scene::findPlug(std::string_view text, MStatus* status) const {
  // Splitting at the first '.' is enough because node names and paths contain none. An empty part
  // on either side is refused.
  auto dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 >= text.size()) {
    if (status) *status = MStatus(MS::kNotFound, MString("Not a plug name: " + std::string(text)));
    return MPlug();
  }
  MStatus s;
  auto node = find(text.substr(0, dot), &s);
  if (!node) {
    if (status) *status = s;
    return MPlug();
  }
  return findPlugOnNode(node, text.substr(dot + 1), status);
}

MPlug findPlugOnNode(const std::shared_ptr<Node>& node, std::string_view attrPath,
                     MStatus* status) {
  auto fail = [&](const std::string& message) {
    if (status) *status = MStatus(MS::kNotFound, MString(message));
    return MPlug();
  };
  if (!node) return fail("No node given");
  std::string text = node->name() + "." + std::string(attrPath);
  if (attrPath.empty()) return fail("Not a plug name: " + text);
  // Segments "name" or "name[index]", separated by '.'.
  std::shared_ptr<Attribute> attr;
  // Each attribute named in the path with its index, or -1 where none was written.
  std::vector<std::pair<const Attribute*, int>> given;
  std::string_view rest = attrPath;
  while (!rest.empty()) {
    auto next = rest.find('.');
    std::string_view segment = rest.substr(0, next);
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    // A dot with nothing after it, as in "ip[0].", would otherwise end the loop as if the path
    // were complete.
    if (next != std::string_view::npos && rest.empty())
      return fail("Not a plug name: " + std::string(text));
    int index = -1;
    auto open = segment.find('[');
    if (open != std::string_view::npos) {
      // Demands a closing bracket at the end and at least one character inside: for "ip[]", open
      // is 2 and 4 > 3 fails, while "ip[0]" passes.
      if (segment.back() != ']' || open + 2 > segment.size() - 1)
        return fail("Bad index in plug name: " + std::string(text));
      std::string_view digits = segment.substr(open + 1, segment.size() - open - 2);
      auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      // std::from_chars stops at the first character it cannot use and accepts a minus sign, so
      // both "1x" and "-1" have to be caught here.
      if (ec != std::errc() || ptr != digits.data() + digits.size() || index < 0)
        return fail("Bad index in plug name: " + std::string(text));
      segment = segment.substr(0, open);
    }
    std::shared_ptr<Attribute> found;
    // The first segment is looked up on the node, and each later one only among the children of
    // the attribute before it.
    if (!attr)
      found = node->findAttribute(segment);
    else
      for (auto& c : attr->children)
        if (c->isNamed(segment)) found = c;
    if (!found) return fail("No attribute '" + std::string(segment) + "' on " + node->name());
    if (index >= 0 && !found->array)
      return fail("Attribute '" + std::string(segment) + "' of " + node->name() +
                  " is not an array");
    attr = found;
    given.push_back({found.get(), index});
  }
  // The key starts with no indices, and those written in the path are then placed at their level
  // of the chain. "ip[0].ig" gives 0 for ip and -1 for ig; a level the path left out stays -1.
  PlugKey key = keyOf(attr.get());
  auto chain = attr->chain();
  for (auto& [a, index] : given) {
    auto it = std::find(chain.begin(), chain.end(), a);
    if (it != chain.end()) key.indices[static_cast<std::size_t>(it - chain.begin())] = index;
  }
  if (status) *status = MS::kSuccess;
  return makePlug(node, key);
}

MStatus Scene::reparent(DagNode& node, const std::shared_ptr<DagNode>& newParent,
                        ReparentRecord* record) {
  if (node.isWorld()) return MStatus(MS::kInvalidParameter, "The world cannot be parented");
  if (node.scene() != this)
    return MStatus(MS::kInvalidParameter, MString(node.name() + " is not in the scene"));
  if (node.locked)
    return MStatus(MS::kFailure, MString("Cannot parent locked node " + node.name()));
  std::shared_ptr<DagNode> parent = newParent ? newParent : world_;
  if (parent->scene() != this)
    return MStatus(MS::kInvalidParameter, "The new parent is not in this scene");
  if (!parent->isTransform() && !parent->isWorld())
    return MStatus(MS::kInvalidParameter, MString(parent->name() + " is not a transform"));
  // Linking a node below itself or one of its descendants would close a loop, and walks up the
  // parents such as fullPathName would not end.
  if (isInSubtree(parent.get(), node))
    return MStatus(MS::kInvalidParameter,
                   MString("Cannot parent " + node.name() + " below itself"));
  if (node.isShape() && parent->isWorld())
    return MStatus(MS::kInvalidParameter,
                   MString("The shape " + node.name() + " needs a transform above it"));
  // The record is taken before linking, since that changes the parent and perhaps the name.
  ReparentRecord r;
  r.node = std::static_pointer_cast<DagNode>(node.shared_from_this());
  r.oldParent = node.parentPtr();
  r.oldName = node.name();
  if (r.oldParent) {
    auto& siblings = r.oldParent->children();
    r.oldIndex = static_cast<std::size_t>(
        std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == &node; }) -
        siblings.begin());
  }
  node.linkTo(parent);
  // Only a clash with a sibling forces a new name, as paths still tell nodes under different
  // parents apart.
  for (auto& sibling : parent->children())
    if (sibling.get() != &node && sibling->name() == node.name()) {
      node.setName(uniqueName(node.name(), &node));
      break;
    }
  if (record) *record = r;
  return MS::kSuccess;
}

// Expects the scene as the matching reparent left it, since the recorded index and name are put
// back unchecked. An empty record does nothing.
void Scene::undoReparent(const ReparentRecord& record) {
  if (!record.node) return;
  record.node->linkTo(record.oldParent ? record.oldParent : world_, record.oldIndex);
  record.node->setName(record.oldName);
}

// A deformer's input shape made for it (an intermediate mesh shape) goes with the deformer when
// it feeds nothing else: otherwise every deformer put on and deleted again would leave one behind.
void Scene::addUnfedOrigShapes(std::vector<std::shared_ptr<Node>>& all,
                               std::set<const Node*>& seen) const {
  const Attribute* inputGeometry = deformerAttributes().inputGeometry.get();
  // The length is fixed beforehand because the loop appends to the list it reads; the added shapes
  // need no scan of their own.
  const std::size_t requested = all.size();
  for (std::size_t i = 0; i < requested; ++i) {
    const Node& deformer = *all[i];
    if (!deformer.hasFn(MFn::kGeometryFilt)) continue;
    for (const auto& [key, source] : deformer.inputs) {
      if (key.attr != inputGeometry) continue;
      auto shape = source.node.lock();
      if (!shape || shape->scene() != this || seen.count(shape.get()) || !shape->isDag() ||
          !shape->hasFn(MFn::kMesh) || !std::static_pointer_cast<DagNode>(shape)->isIntermediate())
        continue;
      // Relies on `seen` already holding all requested nodes: a shape that feeds two deformers
      // goes only if both are being deleted. A target that no longer exists counts as a reason to
      // keep it.
      const bool feedsOnlyDeleted =
          std::all_of(shape->outputs.begin(), shape->outputs.end(), [&](const auto& out) {
            auto target = out.second.node.lock();
            return target && seen.count(target.get());
          });
      if (!feedsOnlyDeleted || !std::static_pointer_cast<DagNode>(shape)->children().empty())
        continue;
      seen.insert(shape.get());
      all.push_back(shape);
    }
  }
}

// Collects and checks everything first, so a refusal leaves the scene unchanged.
MStatus Scene::deleteNodes(const std::vector<std::shared_ptr<Node>>& requested,
                           DeletionRecord* record) {
  std::vector<std::shared_ptr<Node>> all;
  std::set<const Node*> seen;
  for (auto& n : requested) {
    if (!n) continue;
    if (n.get() == world_.get())
      return MStatus(MS::kInvalidParameter, "The world cannot be deleted");
    if (n->scene() != this)
      return MStatus(MS::kInvalidParameter, MString(n->name() + " is not in the scene"));
    std::vector<std::shared_ptr<Node>> subtree;
    if (n->isDag())
      collectSubtree(std::static_pointer_cast<DagNode>(n), subtree);
    else
      subtree.push_back(n);
    // A node reached twice is kept once: asking for both a and its child b gives a and b, not b
    // twice.
    for (auto& s : subtree)
      if (seen.insert(s.get()).second) all.push_back(s);
  }
  // Comes before the lock check, so a locked input shape stops the deletion as well.
  addUnfedOrigShapes(all, seen);
  for (auto& n : all)
    if (n->locked) return MStatus(MS::kFailure, MString("Cannot delete locked node " + n->name()));

  DeletionRecord r;
  for (auto& n : all) {
    DeletionRecord::Entry e;
    e.node = n;
    if (n->isDag()) {
      auto dag = std::static_pointer_cast<DagNode>(n);
      auto parent = dag->parentPtr();
      // Only the topmost deleted nodes leave their parent; their subtrees go with them.
      if (parent && !seen.count(parent.get())) {
        e.parent = parent;
        // The index is the place among the siblings at this moment, after earlier entries have
        // left, and restore has to undo it in reverse.
        e.childIndex = dag->unlink();
      }
    }
    for (auto& c : disconnectAll(*n)) r.connections.push_back(c);
    r.entries.push_back(std::move(e));
  }
  // Positions in the node list, taken before any removal, so restore can re-insert in order.
  for (auto& e : r.entries)
    e.order =
        static_cast<std::size_t>(std::find(nodes_.begin(), nodes_.end(), e.node) - nodes_.begin());
  // The entries hold shared pointers, so the nodes live on outside the scene for as long as the
  // record does.
  for (auto& e : r.entries) {
    nodes_.erase(std::find(nodes_.begin(), nodes_.end(), e.node));
    e.node->setScene(nullptr);
    dropName(e.node->name());
  }
  if (record) *record = std::move(r);
  return MS::kSuccess;
}

void Scene::restore(const DeletionRecord& record, bool keepOrder) {
  auto entries = record.entries;
  // Ascending order makes the recorded positions fit again. If b and d left the list a, b, c, d,
  // their positions are 1 and 3: b goes in at 1 and d then at 3.
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.order < b.order; });
  for (auto& e : entries) {
    if (e.node->inScene()) continue;
    // The name may have been given away since the deletion. This has to precede the insertion,
    // after which the node's own name would count as taken.
    if (nameTaken(e.node->name(), nullptr)) e.node->setName(uniqueName(e.node->name()));
    insertNode(e.node, keepOrder ? e.order : nodes_.size());
  }
  // Reverse order: each position was taken after the earlier siblings had left.
  for (auto it = record.entries.rbegin(); it != record.entries.rend(); ++it)
    if (it->parent) std::static_pointer_cast<DagNode>(it->node)->linkTo(it->parent, it->childIndex);
  // Connections come last, when the nodes at both ends are back in place.
  reconnect(record.connections);
}

void Scene::clear() {
  // Nodes that others still hold must not keep connections or a pointer to this scene.
  for (auto& n : nodes_) {
    disconnectAll(*n);
    n->setScene(nullptr);
  }
  while (!world_->children().empty()) world_->children().back()->unlink();
  // The counts and hints describe the node list and are emptied with it; the world stays for
  // further use.
  nodes_.clear();
  nameCounts_.clear();
  firstFreeHint_.clear();
}

std::size_t Scene::countNodesOfType(std::string_view typeName) const {
  // Compares the exact type name, so nodes of related types are not counted.
  return static_cast<std::size_t>(std::count_if(
      nodes_.begin(), nodes_.end(), [&](auto& n) { return n->typeName() == typeName; }));
}

Scene& currentScene() {
  // Made on the first call and used while no other scene is current.
  static Scene defaultScene;
  return current ? *current : defaultScene;
}

// The scene is not owned: the caller keeps it alive, and null goes back to the default one.
void setCurrentScene(Scene* scene) { current = scene; }

}  // namespace host
