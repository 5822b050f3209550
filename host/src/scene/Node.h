// host::Node: a dependency node: its name, type, attributes with their values, plug locks,
// connections and the clean/dirty state of its plugs.
#pragma once

#include "scene/Attribute.h"
#include "scene/Object.h"
#include "scene/PlugKey.h"

#include <maya/MStatus.h>
#include <maya/MTypeId.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class MPlug;
class MDataBlock;
class MPxNode;

namespace host {

struct NodeType;
class Scene;

// One end of a connection: a node and a plug on it.
struct PlugRef {
  std::weak_ptr<class Node> node;
  PlugKey key;
};

class Node : public Object {
 public:
  explicit Node(std::shared_ptr<const NodeType> type);
  ~Node() override;

  MFn::Type apiType() const override;
  const NodeType& type() const { return *type_; }
  std::shared_ptr<const NodeType> typePtr() const { return type_; }
  const std::string& typeName() const;
  MTypeId typeId() const;

  const std::string& name() const { return name_; }
  // The scene holding the node; null once deleted (or before insertion).
  Scene* scene() const { return scene_; }
  bool inScene() const { return scene_ != nullptr; }
  bool isDag() const { return hasFn(MFn::kDagNode); }
  // Locked nodes cannot be renamed, reparented or deleted.
  bool locked = false;

  // Attributes: the type's, then the ones added to this node.
  const std::vector<std::shared_ptr<Attribute>>& staticAttributes() const;
  const std::vector<std::shared_ptr<Attribute>>& dynamicAttributes() const { return dynamic_; }
  // Every attribute, compound children included, depth first: static ones, then dynamic ones.
  std::vector<std::shared_ptr<Attribute>> allAttributes() const;
  // The attribute (at any level) with that long or short name, or null.
  std::shared_ptr<Attribute> findAttribute(std::string_view name) const;
  bool hasAttribute(const Attribute* attr) const;
  bool isDynamic(const Attribute* attr) const;
  // Adds a dynamic attribute; fails when its long or short name is taken on this node.
  MStatus addDynamicAttribute(const std::shared_ptr<Attribute>& attr);
  // Removes a dynamic attribute and its values (connections must be gone already).
  MStatus removeDynamicAttribute(const Attribute* attr);

  // Raw value storage. storedValue returns the stored value, the internal value, or the
  // attribute's default. storeValue neither checks locks nor propagates dirtiness.
  Value storedValue(const PlugKey& key) const;
  void storeValue(const PlugKey& key, Value value);
  bool hasStoredValue(const PlugKey& key) const { return values_.count(key) != 0; }

  // Logical indices in use below an array plug (values, connections or created elements),
  // sorted.
  std::vector<int> existingIndices(const PlugKey& arrayPlug) const;
  // Notes every array element named by `key` as existing.
  void registerElements(const PlugKey& key);
  // Forgets an element with its values and locks (connections must be gone already).
  void removeElement(const PlugKey& element);

  // Locks on plugs: a plug is locked when it or a plug above it is.
  bool isPlugLocked(const PlugKey& key) const;
  void setPlugLocked(const PlugKey& key, bool locked);
  // The plug itself was locked (not through a plug above it).
  bool isPlugLockedItself(const PlugKey& key) const { return locks_.count(key) != 0; }

  // Connections, kept on both ends. A destination has one source.
  std::map<PlugKey, PlugRef> inputs;
  std::multimap<PlugKey, PlugRef> outputs;

  // Plugs whose value is up to date (computed outputs and destinations of connections).
  std::set<PlugKey> clean;

  // Evaluation: called for a dirty output. The default hands it to the plug-in node, if any,
  // and otherwise reports kUnknownParameter (nothing to compute).
  virtual MStatus compute(const MPlug& plug, MDataBlock& block);
  // Values the node keeps itself (a mesh shape's geometry); true when handled.
  virtual bool readInternal(const PlugKey& key, Value& value) const { return false; }
  virtual bool writeInternal(const PlugKey& key, const Value& value) { return false; }

  // The plug-in object of a plug-in node (owned by the node), or null: also once its plug-in
  // has been unloaded while something still held the node.
  MPxNode* userNode() const { return user_.get(); }
  void setUserNode(MPxNode* user);

  // Used by the scene only; the scene's name index follows.
  void setName(std::string name);
  void setScene(Scene* scene) { scene_ = scene; }

 private:
  friend std::size_t releasePluginObjects(const std::vector<MTypeId>& types);

  std::shared_ptr<const NodeType> type_;
  std::string name_;
  Scene* scene_ = nullptr;
  std::vector<std::shared_ptr<Attribute>> dynamic_;
  std::map<PlugKey, Value> values_;
  std::map<PlugKey, std::set<int>> elements_;
  std::set<PlugKey> locks_;
  std::unique_ptr<MPxNode> user_;
};

// Destroys the plug-in objects of every live node of these types, in a scene or only held by a
// handle, while the code that made them is still loaded; the nodes stay as empty shells. Returns
// how many were destroyed.
std::size_t releasePluginObjects(const std::vector<MTypeId>& types);

}  // namespace host
