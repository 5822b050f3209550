// Connections, dirty propagation and pull evaluation.
#include "scene/Graph.h"

#include "scene/MeshData.h"
#include "scene/NodeTypes.h"

#include "core/Messages.h"
#include "core/NumberFit.h"

#include <maya/MDataBlock.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace host {

// Keeps plug values current across connected nodes in two phases. Setting or connecting a plug
// removes the affected keys from each node's clean set, and a later read calls evaluate, which
// pulls from the source or runs the node's compute. Each connection is recorded twice, in the
// destination's inputs and in the source's outputs, and link and unlink keep the two in step.
// Changes are made first and dirtied afterwards, and checks run before anything is altered, so a
// refused call leaves the graph as it was.
MPlug makePlug(const std::shared_ptr<Node>& node, const PlugKey& key) {
  if (!node || !key.attr) return MPlug();
  auto attr =
      std::static_pointer_cast<Attribute>(const_cast<Attribute*>(key.attr)->shared_from_this());
  return MPlug(node, std::move(attr), key.indices);
}

// The key holds a raw attribute pointer and keeps nothing alive, so it must not outlive the
// attribute.
PlugKey plugKey(const MPlug& plug) {
  PlugKey k;
  k.attr = plug.hostAttribute().get();
  k.indices = plug.indices();
  return k;
}

std::shared_ptr<Node> plugNode(const MPlug& plug) { return plug.hostNode(); }

namespace {

// The node must already be owned by a shared_ptr, otherwise shared_from_this throws.
std::shared_ptr<Node> sharedNode(Node& node) {
  return std::static_pointer_cast<Node>(node.shared_from_this());
}

// Adds the attribute itself first and then its descendants, depth first.
void collectSubtree(const Attribute* attr, std::vector<const Attribute*>& out) {
  out.push_back(attr);
  for (auto& c : attr->children) collectSubtree(c.get(), out);
}

using Visited = std::set<std::pair<const Node*, PlugKey>>;

void dirtyPlugImpl(Node& node, const PlugKey& key, Visited& visited) {
  // The visited set ends the recursion on cycles and stops a plug reached by several routes from
  // being walked again.
  if (!key.attr || !visited.insert({&node, key}).second) return;
  // Overlap is tested rather than equality, so related keys lose their clean mark as well. Erasing
  // invalidates the iterator, so the loop continues from the one erase returns.
  for (auto i = node.clean.begin(); i != node.clean.end();) {
    if (keysOverlap(*i, key))
      i = node.clean.erase(i);
    else
      ++i;
  }
  // What this plug, a compound above it or a child below it affects on the node itself.
  std::vector<const Attribute*> sources;
  collectSubtree(key.attr, sources);
  // A set, because several of the sources may affect the same attribute.
  std::set<const Attribute*> targets;
  for (const Attribute* s : sources)
    for (const Attribute* t : node.type().affectedBy(s)) targets.insert(t);
  // The target key is built from the attribute alone, so the index of the changed element does not
  // narrow what is dirtied on this node.
  for (const Attribute* t : targets) dirtyPlugImpl(node, keyOf(t), visited);
  // What it feeds through connections.
  std::vector<PlugRef> downstream;
  // All outputs are scanned because a lookup by key would miss connections that leave from an
  // overlapping plug, such as a child of a compound that changed.
  for (auto& [srcKey, dst] : node.outputs)
    if (keysOverlap(srcKey, key)) downstream.push_back(dst);
  for (auto& dst : downstream)
    if (auto d = dst.node.lock()) dirtyPlugImpl(*d, dst.key, visited);
}

// Decides whether two plugs may be connected, and gives the same answer in either direction.
// Numbers and enumerations mix because both are stored as doubles, and a matrix attribute matches
// a typed attribute that holds matrix data.
bool sameKind(const Attribute& a, const Attribute& b) {
  auto numeric = [](const Attribute& x) {
    return x.kind == AttributeKind::numeric || x.kind == AttributeKind::enumeration;
  };
  if (numeric(a) && numeric(b)) return true;
  auto matrix = [](const Attribute& x) {
    return x.kind == AttributeKind::matrix ||
           (x.kind == AttributeKind::typed && x.dataType == MFnData::kMatrix);
  };
  if (matrix(a) && matrix(b)) return true;
  // Typed attributes need the same data type unless one side accepts any. A typed string against a
  // number fails here and at the message test below, so the result is false.
  if (a.kind == AttributeKind::typed && b.kind == AttributeKind::typed)
    return a.dataType == b.dataType || a.dataType == MFnData::kAny || b.dataType == MFnData::kAny;
  return a.kind == AttributeKind::message && b.kind == AttributeKind::message;
}

// The value converted to what the attribute stores, or nullopt when it is of another kind.
// `clamped` is set for a number beyond the range of the attribute's type.
std::optional<Value> fitValue(const Attribute& attr, const Value& value, bool* clamped) {
  switch (attr.kind) {
    case AttributeKind::numeric:
    case AttributeKind::enumeration:
      // A number is always converted to the attribute's own type before it is stored, and this is
      // the one case that can set the clamped flag.
      if (auto* d = std::get_if<double>(&value)) return Value(attr.roundToType(*d, clamped));
      return std::nullopt;
    case AttributeKind::matrix:
      if (std::holds_alternative<Matrix16>(value)) return value;
      return std::nullopt;
    case AttributeKind::typed: {
      if (attr.dataType == MFnData::kString) {
        // Strings are accepted plain or wrapped in an object, but the plain form is what gets
        // stored.
        if (std::holds_alternative<std::string>(value)) return value;
        if (auto* o = std::get_if<std::shared_ptr<Object>>(&value))
          if (auto* s = dynamic_cast<StringDataObject*>(o->get())) return Value(s->text);
        return std::nullopt;
      }
      // Typed matrix attributes also take a bare Matrix16; other values go on to the object test.
      if (attr.dataType == MFnData::kMatrix && std::holds_alternative<Matrix16>(value))
        return value;
      auto* o = std::get_if<std::shared_ptr<Object>>(&value);
      if (!o) return std::nullopt;
      if (!*o) return value;  // clearing the data
      // Data types without a case of their own in the switch only require that the object is data
      // of some kind.
      MFn::Type want = MFn::kData;
      switch (attr.dataType) {
        case MFnData::kMesh: want = MFn::kMeshData; break;
        case MFnData::kIntArray: want = MFn::kIntArrayData; break;
        case MFnData::kDoubleArray: want = MFn::kDoubleArrayData; break;
        default: break;
      }
      if ((*o)->hasFn(want)) return value;
      return std::nullopt;
    }
    // These kinds hold no value of their own, so setting one is reported as a type mismatch.
    case AttributeKind::compound:
    case AttributeKind::message: return std::nullopt;
  }
  return std::nullopt;
}

// The role is used only in the null message, where there is no plug name to show. The null test
// comes first because the later messages read the plug's node and name.
MStatus checkAddressable(const MPlug& plug, const char* role) {
  if (plug.isNull()) return MStatus(MS::kInvalidParameter, MString(role) + " plug is null");
  PlugKey k = plugKey(plug);
  if (!plug.hostNode()->hasAttribute(k.attr))
    return MStatus(MS::kInvalidParameter,
                   MString("Attribute is not on node ") + plug.hostNode()->name().c_str());
  // Both tests are needed: the first refuses a path with an index missing along the way, the
  // second refuses the array as a whole.
  if (!k.isAddressable() || k.isArrayPlug())
    return MStatus(MS::kInvalidParameter, plug.name() + " needs an element index");
  if (k.attr->kind == AttributeKind::compound)
    return MStatus(MS::kNotImplemented,
                   plug.name() + " is a compound; connect or set its children");
  return MS::kSuccess;
}

// Expects the destination to be free. Assigning over an existing input would leave the old source
// with an output entry that no longer matches. Dirtying is left to the caller.
void link(Node& src, const PlugKey& srcKey, Node& dst, const PlugKey& dstKey) {
  dst.inputs[dstKey] = PlugRef{sharedNode(src), srcKey};
  // One source can feed many destinations, so outputs may hold several entries under the same key,
  // while a destination has a single source.
  src.outputs.insert({srcKey, PlugRef{sharedNode(dst), dstKey}});
  // A connection can name array elements that have no value yet; registering them makes them count
  // as existing.
  src.registerElements(srcKey);
  dst.registerElements(dstKey);
}

// Keys by value: callers pass keys that live in the maps this erases from.
void unlink(Node& src, const PlugKey srcKey, Node& dst, const PlugKey dstKey) {
  dst.inputs.erase(dstKey);
  auto range = src.outputs.equal_range(srcKey);
  for (auto i = range.first; i != range.second; ++i) {
    // Other destinations may share this source key, so both the node and the key must match. If
    // one output feeds two plugs, only the entry for this one goes. The loop ends after the erase
    // because the iterator is then invalid.
    if (i->second.node.lock().get() == &dst && i->second.key == dstKey) {
      src.outputs.erase(i);
      break;
    }
  }
}

}  // namespace

// Tries the cases in order: clean, array, compound, connected, computed. A connection wins over
// compute, and a plug that is neither connected nor computed keeps its stored value.
void evaluate(Node& node, const PlugKey& key) {
  // Clean plugs first: reading an up-to-date value is by far the most common case.
  if (!key.attr || node.clean.count(key)) return;
  if (key.isArrayPlug()) {
    // The array's own key is not marked clean, so the next read walks the elements again, but each
    // clean one returns at once.
    for (int i : node.existingIndices(key)) evaluate(node, elementKey(key, i));
    return;
  }
  if (!key.isAddressable()) return;
  if (key.attr->kind == AttributeKind::compound) {
    for (auto& c : key.attr->children) evaluate(node, childKey(key, c.get()));
    return;
  }
  auto in = node.inputs.find(key);
  if (in != node.inputs.end()) {
    // Clean first: a cycle then reads the value as it stands instead of recursing forever.
    node.clean.insert(key);
    // Copied because evaluating the source can run a node's compute, and the iterator into this
    // node's inputs should not be relied on across that.
    PlugRef source = in->second;
    // If the source node is gone, the last stored value stays in place.
    if (auto src = source.node.lock()) node.storeValue(key, evaluatedValue(*src, source.key));
    return;
  }
  if (node.type().isComputed(key.attr)) {
    // Marked before the call so that a compute which reads its own output gets the stored value
    // instead of starting itself again.
    node.clean.insert(key);
    // The block refers to this node directly, so what compute writes through its handles lands in
    // the node's storage and needs no copying back.
    MDataBlock block(&node);
    MPlug plug = makePlug(sharedNode(node), key);
    node.compute(plug, block);  // kUnknownParameter: the stored value stands
  }
}

// Evaluate calls this for the source of a connection, so a read climbs the chain: with a feeding b
// and b feeding c, reading c first brings b up to date, which in turn pulls a.
Value evaluatedValue(Node& node, const PlugKey& key) {
  evaluate(node, key);
  return node.storedValue(key);
}

// Each call starts with a fresh visited set, which is then shared by the whole walk. The plug
// itself loses its clean mark too.
void dirtyPlug(Node& node, const PlugKey& key) {
  Visited visited;
  dirtyPlugImpl(node, key, visited);
}

void plugChanged(Node& node, const PlugKey& key) {
  dirtyPlug(node, key);
  // Must follow dirtyPlug, which has just removed this key. Without the mark, a computed plug
  // would be computed again on the next read and lose the value it was given.
  if (key.isAddressable() && !key.isArrayPlug()) node.clean.insert(key);
}

MStatus setPlugValue(const MPlug& plug, const Value& value) {
  if (MStatus s = checkAddressable(plug, "Destination"); !s) return s;
  Node& node = *plug.hostNode();
  PlugKey key = plugKey(plug);
  if (node.isPlugLocked(key))
    return MStatus(MS::kFailure,
                   "The attribute '" + plug.name() + "' is locked and cannot be changed");
  // Stays false unless fitValue had to limit a number, which is why the warning below can read
  // both values as doubles.
  bool clamped = false;
  auto fitted = fitValue(*key.attr, value, &clamped);
  if (!fitted)
    return MStatus(MS::kInvalidParameter, "Cannot set " + plug.name() +
                                              ": the value is not of type " +
                                              MString(key.attr->typeText()));
  // The warning has to come before the store, which moves the fitted value away.
  if (clamped)
    emitMessage(MessageKind::Warning, numberText(std::get<double>(value)) + " does not fit the " +
                                          key.attr->typeText() + " attribute " +
                                          plug.name().asStdString() + "; it was set to " +
                                          numberText(std::get<double>(*fitted)));
  node.storeValue(key, std::move(*fitted));
  plugChanged(node, key);
  return MS::kSuccess;
}

// Changes nothing. It is stricter than setPlugValue, which does not look at writability or
// incoming connections.
MStatus checkSettable(const MPlug& plug) {
  if (MStatus s = checkAddressable(plug, "The"); !s) return s;
  Node& node = *plug.hostNode();
  PlugKey key = plugKey(plug);
  if (node.isPlugLocked(key))
    return MStatus(MS::kFailure, "The attribute '" + plug.name() + "' is locked");
  if (!key.attr->writable)
    return MStatus(MS::kFailure, "The attribute '" + plug.name() + "' is not writable");
  // A value set on a connected plug would be replaced by the source's value the next time the plug
  // is dirty and read.
  if (node.inputs.count(key))
    return MStatus(MS::kFailure,
                   "The attribute '" + plug.name() + "' is connected and cannot be set");
  return MS::kSuccess;
}

MStatus connectPlugs(const MPlug& src, const MPlug& dst, bool force, Connection* replaced) {
  if (MStatus s = checkAddressable(src, "Source"); !s) return s;
  if (MStatus s = checkAddressable(dst, "Destination"); !s) return s;
  Node& srcNode = *src.hostNode();
  Node& dstNode = *dst.hostNode();
  PlugKey srcKey = plugKey(src), dstKey = plugKey(dst);
  // Only a direct connection of a plug to itself is refused here. Longer loops can be made, and
  // evaluate ends them through the early clean mark.
  if (&srcNode == &dstNode && srcKey == dstKey)
    return MStatus(MS::kInvalidParameter, "Cannot connect " + src.name() + " to itself");
  if (!srcNode.inScene() || !dstNode.inScene())
    return MStatus(MS::kInvalidParameter, "Cannot connect plugs of a deleted node");
  if (!srcKey.attr->connectable || !srcKey.attr->readable)
    return MStatus(MS::kInvalidParameter, src.name() + " cannot be a connection source");
  if (!dstKey.attr->connectable || !dstKey.attr->writable)
    return MStatus(MS::kInvalidParameter, dst.name() + " cannot be a connection destination");
  if (!sameKind(*srcKey.attr, *dstKey.attr))
    return MStatus(MS::kInvalidParameter, "The attributes " + src.name() + " and " + dst.name() +
                                              " are of incompatible types (" +
                                              srcKey.attr->typeText().c_str() + ", " +
                                              dstKey.attr->typeText().c_str() + ")");
  if (dstNode.isPlugLocked(dstKey))
    return MStatus(MS::kFailure, "The destination attribute '" + dst.name() + "' is locked");
  auto existing = dstNode.inputs.find(dstKey);
  if (existing != dstNode.inputs.end()) {
    auto oldSrc = existing->second.node.lock();
    // Repeating an existing connection fails even with force, so nothing is unlinked and made
    // again.
    if (oldSrc.get() == &srcNode && existing->second.key == srcKey)
      return MStatus(MS::kFailure, src.name() + " is already connected to " + dst.name());
    if (!force)
      return MStatus(MS::kFailure, dst.name() + " already has an incoming connection from " +
                                       makePlug(oldSrc, existing->second.key).name());
    // Filled in before the old connection is removed, because it copies from the map entry that is
    // about to be erased.
    if (replaced) *replaced = Connection{existing->second, PlugRef{dst.hostNode(), dstKey}};
    // With the old source gone there is no outputs entry to clear, so only the input side is
    // erased.
    if (oldSrc)
      unlink(*oldSrc, existing->second.key, dstNode, dstKey);
    else
      dstNode.inputs.erase(existing);
  }
  link(srcNode, srcKey, dstNode, dstKey);
  // The source's value has not changed, so only the destination and what it drives need to be read
  // again.
  dirtyPlug(dstNode, dstKey);
  return MS::kSuccess;
}

MStatus disconnectPlugs(const MPlug& src, const MPlug& dst) {
  if (src.isNull() || dst.isNull())
    return MStatus(MS::kInvalidParameter, "Cannot disconnect a null plug");
  Node& dstNode = *dst.hostNode();
  PlugKey srcKey = plugKey(src), dstKey = plugKey(dst);
  auto it = dstNode.inputs.find(dstKey);
  // Looking up the destination is enough, since it has at most one source; that source must then
  // match in both node and key.
  if (it == dstNode.inputs.end() || it->second.node.lock() != src.hostNode() ||
      it->second.key != srcKey)
    return MStatus(MS::kNotFound, src.name() + " is not connected to " + dst.name());
  unlink(*src.hostNode(), srcKey, dstNode, dstKey);
  // The value pulled last stays in the destination's storage. If the source had given 5, the plug
  // still reads 5 afterwards unless its node computes it.
  dirtyPlug(dstNode, dstKey);
  return MS::kSuccess;
}

// Lists inputs first, then outputs. A connection between two plugs of the same node is in both
// maps and so appears twice. The result is a copy that stays usable while the maps change.
std::vector<Connection> connectionsOf(const Node& node) {
  std::vector<Connection> out;
  auto self = std::static_pointer_cast<Node>(const_cast<Node&>(node).shared_from_this());
  for (auto& [dstKey, src] : node.inputs) out.push_back({src, PlugRef{self, dstKey}});
  for (auto& [srcKey, dst] : node.outputs) out.push_back({PlugRef{self, srcKey}, dst});
  return out;
}

std::vector<Connection> disconnectAll(Node& node) {
  // Collected up front because unlink erases from the maps being listed.
  auto all = connectionsOf(node);
  for (auto& c : all) {
    auto s = c.source.node.lock();
    auto d = c.destination.node.lock();
    if (!s || !d) continue;
    unlink(*s, c.source.key, *d, c.destination.key);
    // Only plugs on other nodes are dirtied. The node's own inputs keep their clean state and
    // stored values; reconnect dirties them if the connections return.
    if (d.get() != &node) dirtyPlug(*d, c.destination.key);
  }
  return all;
}

void reconnect(const std::vector<Connection>& connections) {
  for (auto& c : connections) {
    auto s = c.source.node.lock();
    auto d = c.destination.node.lock();
    // Skips a connection whose end is gone or whose destination has gained a source in the
    // meantime, so a newer connection is kept. It also passes over the second listing of a
    // connection within one node.
    if (!s || !d || d->inputs.count(c.destination.key)) continue;
    link(*s, c.source.key, *d, c.destination.key);
    dirtyPlug(*d, c.destination.key);
  }
}

}  // namespace host
