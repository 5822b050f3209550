// Plug addresses: building, comparing and naming them.
#include "scene/PlugKey.h"

namespace host {

// Builds and compares plug addresses as an attribute plus one index per level of its chain. The
// functions index both lists by the same position, so their lengths must stay equal. A missing
// index on the last level is accepted here, since that names the array plug itself.
bool PlugKey::isAddressable() const {
  if (!attr) return false;
  auto chain = attr->chain();
  for (std::size_t i = 0; i + 1 < chain.size(); ++i)
    if (chain[i]->array && indices[i] < 0) return false;
  return true;
}

PlugKey keyOf(const Attribute* attr) {
  PlugKey k;
  k.attr = attr;
  if (attr) k.indices.assign(attr->chain().size(), -1);
  return k;
}

// `child` must sit directly below the parent's attribute, or the appended index lines up with the
// wrong level.
PlugKey childKey(const PlugKey& parent, const Attribute* child) {
  PlugKey k;
  k.attr = child;
  k.indices = parent.indices;
  k.indices.push_back(-1);
  return k;
}

// Leaves an element before leaving its level: input[0].inputGeometry goes to input[0], then to
// input, then to a null key if input is top-level.
PlugKey parentKey(const PlugKey& key) {
  if (!key.attr) return {};
  if (key.isElement()) return arrayKeyOf(key);
  auto p = key.attr->parentAttribute();
  if (!p) return {};
  PlugKey k;
  // The key holds a bare pointer, so the attribute must be kept alive elsewhere.
  k.attr = p.get();
  k.indices.assign(key.indices.begin(), key.indices.end() - 1);
  return k;
}

PlugKey elementKey(const PlugKey& arrayPlug, int index) {
  PlugKey k = arrayPlug;
  if (!k.indices.empty()) k.indices.back() = index;
  return k;
}

PlugKey arrayKeyOf(const PlugKey& element) {
  PlugKey k = element;
  if (!k.indices.empty()) k.indices.back() = -1;
  return k;
}

bool keysOverlap(const PlugKey& a, const PlugKey& b) {
  if (!a.attr || !b.attr) return false;
  auto ca = a.attr->chain();
  auto cb = b.attr->chain();
  std::size_t n = std::min(ca.size(), cb.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (ca[i] != cb[i]) return false;
    int ia = a.indices[i], ib = b.indices[i];
    // input[0] and input[1] part here, while input overlaps both.
    if (ia >= 0 && ib >= 0 && ia != ib) return false;
  }
  return true;
}

std::string keyText(const PlugKey& key, bool shortNames) {
  if (!key.attr) return {};
  // Levels above the first array are left out: translate.translateX reads "translateX", and
  // input[0].inputGeometry keeps its array level.
  std::string out;
  auto chain = key.attr->chain();
  // With no array above the last level, only the last name is written.
  std::size_t first = chain.size() - 1;
  for (std::size_t i = 0; i + 1 < chain.size(); ++i)
    if (chain[i]->array) {
      first = i;
      break;
    }
  for (std::size_t i = first; i < chain.size(); ++i) {
    if (i > first) out += '.';
    out += shortNames ? chain[i]->shortName : chain[i]->longName;
    if (chain[i]->array && key.indices[i] >= 0) out += "[" + std::to_string(key.indices[i]) + "]";
  }
  return out;
}

}  // namespace host
