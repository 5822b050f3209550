// host::PlugKey: the address of one plug on a node: an attribute and the logical index at every
// level of its compound chain (-1 where a level is not an array, or for the array plug itself).
#pragma once

#include "scene/Attribute.h"

#include <compare>
#include <string>
#include <vector>

namespace host {

struct PlugKey {
  const Attribute* attr = nullptr;
  std::vector<int> indices;  // one per entry of attr->chain()

  auto operator<=>(const PlugKey&) const = default;
  bool operator==(const PlugKey&) const = default;

  bool isNull() const { return attr == nullptr; }
  // The array plug itself (an array attribute whose own index is not given).
  bool isArrayPlug() const { return attr && attr->array && indices.back() < 0; }
  bool isElement() const { return attr && attr->array && indices.back() >= 0; }
  // Every array level above the last one has an index, so the plug names one place.
  bool isAddressable() const;
};

// The key of `attr` with no indices given.
PlugKey keyOf(const Attribute* attr);
// The key of the compound child `child` below `parent` (indices kept, the child's own -1).
PlugKey childKey(const PlugKey& parent, const Attribute* child);
// The key one level up (the compound or the array plug above), or a null key at the top.
PlugKey parentKey(const PlugKey& key);
// The element `index` of an array plug.
PlugKey elementKey(const PlugKey& arrayPlug, int index);
// The array plug an element belongs to.
PlugKey arrayKeyOf(const PlugKey& element);
// True when one plug contains the other (same chain prefix; -1 matches any index).
bool keysOverlap(const PlugKey& a, const PlugKey& b);
// "input[0].inputGeometry" (long names) or "ip[0].ig" (short names).
std::string keyText(const PlugKey& key, bool shortNames = false);

}  // namespace host
