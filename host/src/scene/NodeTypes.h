// The registry of node types, built-in and plug-in: name, MTypeId, kind, the static attributes
// with what affects what, and how a node of the type is made.
#pragma once

#include "scene/Attribute.h"
#include "scene/Node.h"

#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct NodeType;
using NodeFactory = std::function<std::shared_ptr<Node>(const std::shared_ptr<const NodeType>&)>;

struct NodeType {
  std::string name;
  MTypeId id;
  MFn::Type apiType = MFn::kDependencyNode;
  bool plugin = false;
  MPxNode::Type pxType = MPxNode::kDependNode;  // plug-in types only
  MCreatorFunction creator = nullptr;
  MInitializeFunction initialize = nullptr;
  std::string classification;
  // Whether nodes of the type belong in scene files. Nodes that live only while the program runs
  // (tool manipulators, the view's cameras) say no, and a scene open leaves them in place.
  bool savedInScenes = true;
  // The static attributes, top-level ones, in the order added (inherited ones first).
  std::vector<std::shared_ptr<Attribute>> attributes;
  // source attribute → the attributes it affects.
  std::map<const Attribute*, std::vector<const Attribute*>> affects;
  NodeFactory make;

  bool isDag() const;
  bool isShape() const;
  // Some attribute affects `attr` (or a compound above it): its value is computed.
  bool isComputed(const Attribute* attr) const;
  // The attributes affected by `attr` or by a compound above it.
  std::vector<const Attribute*> affectedBy(const Attribute* attr) const;
  // A top-level or child attribute of the type by long or short name.
  std::shared_ptr<Attribute> findAttribute(std::string_view name) const;
};

class NodeTypeRegistry {
 public:
  NodeTypeRegistry();

  // Registers a plug-in node type and runs its initialize function. Fails with kFailure and a
  // message when the name or the id is taken, the creator is missing, or initialize fails (the
  // type is then not registered).
  MStatus registerPluginType(const std::string& name, MTypeId id, MCreatorFunction creator,
                             MInitializeFunction initialize, MPxNode::Type kind,
                             const std::string& classification = {});
  // Removes a plug-in type; kNotFound when no plug-in type has that id / name. Nodes already
  // made keep their type description.
  MStatus deregisterType(MTypeId id);
  MStatus deregisterType(std::string_view name);

  std::shared_ptr<const NodeType> find(std::string_view name) const;
  std::shared_ptr<const NodeType> find(MTypeId id) const;
  // Every type name, built-in first, then plug-in types in registration order.
  std::vector<std::string> typeNames() const;

  // The type whose initialize function is running (for MPxNode::addAttribute), or null.
  NodeType* typeBeingInitialized() const { return initializing_; }

  // Registers a built-in type (host side).
  void addBuiltIn(std::shared_ptr<NodeType> type);

 private:
  std::vector<std::shared_ptr<NodeType>> types_;
  NodeType* initializing_ = nullptr;
};

// The registry the scene layer works with: the one made current by the application that is
// current (each application owns one; node types outlive its scenes, as plug-in registrations
// do), or, with none set, one of the scene layer's own for code that runs without an
// application.
NodeTypeRegistry& nodeTypes();
// Makes `registry` current (null: the scene layer's own); returns the previous one.
NodeTypeRegistry* setCurrentNodeTypes(NodeTypeRegistry* registry);

}  // namespace host
