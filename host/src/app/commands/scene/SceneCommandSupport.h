// Shared pieces of the scene commands: flag descriptions, finding nodes and vertex components by
// name, the names commands print, and undo steps for the scene edits they make.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MMatrix.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Application.h"
#include "mel/CommandTable.h"
#include "scene/DagNode.h"
#include "scene/NamePattern.h"
#include "scene/Scene.h"

namespace host::scenecmd {

using mel::ArgType;
using mel::CommandResult;
using mel::FlagSpec;
using mel::ParsedCall;

// A flag usable in create mode, and in query mode when `queryable`.
FlagSpec flag(const char* shortName, const char* longName, std::vector<ArgType> args = {},
              bool queryable = false, bool multiUse = false);

// "cmd: text" as a command failure.
CommandResult fail(std::string_view command, std::string_view text);

// The node `name` (a name or a DAG path) names; null with "No object matches name: …" (or the
// ambiguity) in *error.
std::shared_ptr<Node> findNode(Scene& scene, std::string_view name, std::string* error);
using host::globMatch;  // scene/NamePattern.h
using host::isPattern;
// The nodes (in scene order) whose name, or full path when the pattern has a '|', matches.
std::vector<std::shared_ptr<Node>> nodesMatching(const Scene& scene, std::string_view pattern);

// The nodes the call's objects name (patterns expanded), or the selected nodes when it names none (unless
// `selectionIfNone` is false). Fails naming the first name that matches nothing.
bool nodesOf(Application& app, const ParsedCall& call, bool selectionIfNone,
             std::vector<std::shared_ptr<Node>>& out, std::string* error);
// The DAG path of a DAG node.
MDagPath pathOf(const std::shared_ptr<Node>& node);
// The name commands print for a node: the shortest unique path of a DAG node (or the full path
// when `longNames`), the name of any other node.
std::string displayName(const Scene& scene, const Node& node, bool longNames = false);

// The mesh shape of a node: the node itself, or the one non-intermediate mesh shape below a
// transform. Null otherwise.
std::shared_ptr<MeshShape> meshShapeOf(const std::shared_ptr<Node>& node);

// Vertices of one mesh named as "obj.vtx[3]", "obj.vtx[0:8]" or "obj.vtx[*]" (obj a transform
// with a mesh shape, or the shape).
struct VertexComponent {
  std::shared_ptr<Node> object;  // the node the text named
  std::shared_ptr<MeshShape> shape;
  std::vector<int> vertices;  // in the order given, each in range
};
// The vertices of one mesh shape in the active selection (an item's component), sorted, unique.
class VertexSetObject : public Object {
 public:
  explicit VertexSetObject(std::vector<int> vertices) : vertices(std::move(vertices)) {}
  MFn::Type apiType() const override { return MFn::kBase; }
  std::vector<int> vertices;
};
// The names of a vertex set: runs of consecutive ids, "pPlane1.vtx[0:3]", "pPlane1.vtx[7]".
std::vector<std::string> vertexSetNames(const std::string& objectName,
                                        const std::vector<int>& sorted);

// Whether `text` has the form of a component name (".vtx[" in it).
bool isComponentName(std::string_view text);
// Parses and checks a vertex component; nothing with the reason in *error.
std::optional<VertexComponent> parseVertexComponent(Scene& scene, std::string_view text,
                                                    std::string* error);

// What a command acts on: vertex components and whole nodes, from names or the selection.
struct Targets {
  std::vector<VertexComponent> components;
  std::vector<std::shared_ptr<Node>> nodes;
};
bool targetsOf(Application& app, const std::vector<mel::Value>& names, Targets& out,
               std::string* error);

// The error for a transform channel ("translate", "rotate", "scale") that cannot change because
// it or one of its x/y/z plugs is locked or driven by a connection; empty when it is free.
std::string blockedChannel(const TransformNode& node, const char* channel);

// A stored single-precision coordinate as the double its shortest decimal form names (0.6f gives
// 0.6, not 0.6000000238), so results read as they were typed; the float is unchanged by it.
double shortestDouble(float value);

// The world matrix of a DAG node (row vectors, p × M).
MMatrix worldMatrix(const std::shared_ptr<Node>& node);

// --- Undo --------------------------------------------------------------------------------------
// Records one step made of two closures (dropped when the queue is not recording).
void recordStep(Application& app, const std::string& what, std::function<void()> undo,
                std::function<void()> redo);

// The active selection before and after an edit, so undo puts back exactly what was selected.
struct SelectionState {
  std::vector<SelectionItem> items;
  static SelectionState of(Application& app) { return {app.selection().items()}; }
  void apply(Application& app) const;
};

// Records that `nodes` were just created (undo deletes them with their subtrees, redo puts the
// same nodes back); `before` is the selection before the command, the current one is its after.
void recordCreation(Application& app, const std::string& what,
                    std::vector<std::shared_ptr<Node>> nodes, const SelectionState& before);

// Records a whole-mesh change of a shape: `before` and `after` are copies of its mesh.
void recordMeshChange(Application& app, const std::string& what,
                      const std::shared_ptr<MeshShape>& shape, std::shared_ptr<const Mesh> before,
                      std::shared_ptr<const Mesh> after);

// Joins names for messages: "a, b, c".
std::string joinNames(const std::vector<std::string>& names);

}  // namespace host::scenecmd
