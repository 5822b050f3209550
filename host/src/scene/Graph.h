// The dependency graph: connections between plugs, dirty propagation through connections and
// attributeAffects, and pull evaluation (a dirty plug is computed or fetched when read).
#pragma once

#include "scene/Node.h"
#include "scene/PlugKey.h"

#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include <memory>
#include <vector>

namespace host {

struct Connection {
  PlugRef source;
  PlugRef destination;
};

// The plug (host side) of a key on a node, and back.
MPlug makePlug(const std::shared_ptr<Node>& node, const PlugKey& key);
PlugKey plugKey(const MPlug& plug);
std::shared_ptr<Node> plugNode(const MPlug& plug);

// Makes the value at `key` current: a destination takes its source's value, a computed output
// is computed by its node; arrays and compounds evaluate their elements and children.
void evaluate(Node& node, const PlugKey& key);
// The value of a plug, evaluated first.
Value evaluatedValue(Node& node, const PlugKey& key);

// Marks the plug and everything it drives dirty (through attributeAffects and connections).
void dirtyPlug(Node& node, const PlugKey& key);
// After a plug was given a value: everything it drives becomes dirty, the plug itself is clean.
void plugChanged(Node& node, const PlugKey& key);

// Checks, stores a value in a plug and propagates. Fails, changing nothing, for a locked plug,
// a plug that names no single place (an array plug, a child of an array without an index) or a
// value of the wrong kind.
MStatus setPlugValue(const MPlug& plug, const Value& value);

// Whether a script may set the plug (setAttr): fails with a message naming the plug when it is
// locked, not writable, driven by a connection, an array plug or a compound. MPlug::setValue
// itself refuses only locked plugs, as the API does.
MStatus checkSettable(const MPlug& plug);

// Connects src → dst. Fails for plugs that are not connectable, not addressable, the same plug,
// of different kinds, a locked destination, or a destination that already has a source (unless
// `force`, which replaces it and reports the old source in `replaced`).
MStatus connectPlugs(const MPlug& src, const MPlug& dst, bool force = false,
                     Connection* replaced = nullptr);
// Removes the connection src → dst; kNotFound when there is none.
MStatus disconnectPlugs(const MPlug& src, const MPlug& dst);
// Every connection into or out of the node.
std::vector<Connection> connectionsOf(const Node& node);
// Removes every connection of the node (returned, so they can be restored).
std::vector<Connection> disconnectAll(Node& node);
// Re-makes connections removed earlier (both ends must still exist).
void reconnect(const std::vector<Connection>& connections);

}  // namespace host
