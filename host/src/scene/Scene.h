// host::Scene: owns the nodes, keeps their names unique, holds the DAG below the world, finds
// nodes and plugs by name or path, and makes the edits the host commands undo and redo.
#pragma once

#include "scene/DagNode.h"
#include "scene/Graph.h"
#include "scene/Node.h"

#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host {

// What deleteNodes removed, so restore() can put it back exactly.
struct DeletionRecord {
  struct Entry {
    std::shared_ptr<Node> node;
    std::shared_ptr<DagNode> parent;  // set for the topmost deleted DAG nodes only
    std::size_t childIndex = 0;
    std::size_t order = 0;  // position in the scene's node list
  };
  std::vector<Entry> entries;
  std::vector<Connection> connections;
};

// What reparent changed.
struct ReparentRecord {
  std::shared_ptr<DagNode> node;
  std::shared_ptr<DagNode> oldParent;
  std::size_t oldIndex = 0;
  std::string oldName;
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The DAG root (not in nodes(), cannot be renamed, moved or deleted).
  const std::shared_ptr<DagNode>& world() const { return world_; }
  // Every node, in creation order.
  const std::vector<std::shared_ptr<Node>>& nodes() const { return nodes_; }

  // Creates a node of a registered type. An empty name gives the type name and a number
  // ("transform1"); a taken name is made unique (see uniqueName). A DAG node goes below
  // `parent` (a transform; null for the world); a shape made without a parent gets a new
  // transform of its own ("polySurface1" for a mesh, "locator1" for a locator ...). Plug-in
  // nodes get their postConstructor call. Fails (null, status set) for an unknown type, an
  // invalid name or an unusable parent.
  std::shared_ptr<Node> createNode(std::string_view typeName, std::string_view name = {},
                                   const std::shared_ptr<DagNode>& parent = nullptr,
                                   MStatus* status = nullptr);

  // Names: letters, digits and underscores, not starting with a digit; '#' in a requested
  // name stands for the lowest free number.
  static bool isValidName(std::string_view name);
  // `requested` if no other node (but `except`) has it; otherwise its trailing number (or 1)
  // raised to the lowest free one: pPlane1 taken → pPlane2, foo taken → foo1.
  std::string uniqueName(std::string_view requested, const Node* except = nullptr) const;
  // The name a shape takes from its transform: pPlane2 → pPlaneShape2, foo → fooShape.
  static std::string shapeNameFor(std::string_view transformName);
  // Renames; the name is made unique. Fails for the world, a locked or deleted node, or an
  // invalid name. `oldName` receives the previous name (rename back to undo).
  MStatus rename(Node& node, std::string_view newName, std::string* oldName = nullptr);

  // "|pPlane1|pPlaneShape1" (empty for the world).
  static std::string fullPathName(const DagNode& node);
  // The shortest suffix of the full path that matches only this node among the scene's DAG
  // nodes.
  std::string partialPathName(const DagNode& node) const;

  // The node called `name` ("pPlane1"), or at the path ("|pPlane1|pPlaneShape1", or a partial
  // path "pPlane1|pPlaneShape1"). Fails with kNotFound, or kInvalidParameter when several
  // nodes match ("More than one object matches name: …").
  std::shared_ptr<Node> find(std::string_view nameOrPath, MStatus* status = nullptr) const;
  // Every node the name or path matches.
  std::vector<std::shared_ptr<Node>> findAll(std::string_view nameOrPath) const;
  // The plug "node.attr", "node.attr[3]", "node.compound[2].child", with long or short
  // attribute names. Fails with a message naming what was not found.
  MPlug findPlug(std::string_view text, MStatus* status = nullptr) const;

  // Moves a DAG node below `newParent` (null: the world), keeping its local transform. Fails
  // for the world, a locked node, a parent that is not a transform, a parent inside the node's
  // own subtree, or a shape moved to the world. A name taken below the new parent is bumped.
  MStatus reparent(DagNode& node, const std::shared_ptr<DagNode>& newParent,
                   ReparentRecord* record = nullptr);
  void undoReparent(const ReparentRecord& record);

  // Deletes the nodes with their DAG descendants and connections, and a deleted deformer's
  // intermediate input shape (the "Orig" shape made for it) when it feeds nothing else. Nothing
  // is deleted when one of them is locked or is the world. Deleted nodes stay alive while handles hold them and
  // report that they are not in the scene.
  MStatus deleteNodes(const std::vector<std::shared_ptr<Node>>& nodes,
                      DeletionRecord* record = nullptr);
  // Puts deleted nodes back where they were, with their connections; with `keepOrder` false
  // they go to the end of the node list (for nodes created detached, see MDGModifier).
  void restore(const DeletionRecord& record, bool keepOrder = true);

  // Removes every node (file -new).
  void clear();
  std::size_t countNodesOfType(std::string_view typeName) const;

 private:
  void addUnfedOrigShapes(std::vector<std::shared_ptr<Node>>& all,
                          std::set<const Node*>& seen) const;
  bool nameTaken(std::string_view name, const Node* except) const;
  void insertNode(const std::shared_ptr<Node>& node, std::size_t order);
  // The name index: how many nodes of the list hold each name, kept by insertNode, deletion,
  // clear and Node::setName, so that naming a new node does not scan every node.
  friend class Node;
  void nodeRenamed(const Node& node, const std::string& from, const std::string& to);
  void addName(const std::string& name);
  void dropName(const std::string& name);

  std::shared_ptr<DagNode> world_;
  std::vector<std::shared_ptr<Node>> nodes_;
  std::unordered_map<std::string, unsigned> nameCounts_;
  // For "base#suffix": a number below which every numbered name is taken. Names only ever
  // leave through dropName, which forgets every hint.
  mutable std::unordered_map<std::string, unsigned long> firstFreeHint_;
};

// The plug at `attrPath` ("attr", "attr[3]", "compound[2].child") on a node, in or out of a scene.
MPlug findPlugOnNode(const std::shared_ptr<Node>& node, std::string_view attrPath,
                     MStatus* status = nullptr);

// The scene the API works on: the one set last, or a process-wide default scene.
Scene& currentScene();
// Makes `scene` current; null goes back to the default scene. The caller keeps ownership.
void setCurrentScene(Scene* scene);

}  // namespace host
