// Dependency nodes: attributes, value storage, array elements and plug locks.
#include "scene/Node.h"

#include "scene/NodeTypes.h"
#include "scene/Scene.h"

#include "core/Messages.h"
#include "core/NumberFit.h"

#include <maya/MPxNode.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace host {

namespace {

// Every node that owns a plug-in object, in or out of a scene, so that unloading a plug-in can
// reach the ones still held by a handle somewhere.
struct PluginNodeBook {
  // Guards nodes; hold it for every lookup, insert or erase.
  std::mutex mutex;
  // The pointers do not own the nodes, so a node has to take itself out before it dies, which the
  // destructor does.
  std::unordered_set<Node*> nodes;
};

PluginNodeBook& pluginNodeBook() {
  static PluginNodeBook* book = new PluginNodeBook;  // outlives every node, also at exit
  return *book;
}

// A parent is listed before its children, and results are appended, so several trees can be
// gathered in one list.
void flatten(const std::shared_ptr<Attribute>& attr, std::vector<std::shared_ptr<Attribute>>& out) {
  out.push_back(attr);
  for (auto& c : attr->children) flatten(c, out);
}

// True when key is prefix itself or lies below it. Prefix a[3] covers a[3] and a[3].b but not
// a[4].b.
bool startsWith(const PlugKey& key, const PlugKey& prefix) {
  auto kc = key.attr->chain();
  auto pc = prefix.attr->chain();
  if (pc.size() > kc.size()) return false;
  for (std::size_t i = 0; i < pc.size(); ++i) {
    if (kc[i] != pc[i]) return false;
    // A negative index in the prefix matches any element, so the array plug a covers a[5].b too.
    if (prefix.indices[i] >= 0 && key.indices[i] != prefix.indices[i]) return false;
  }
  return true;
}

}  // namespace

Node::Node(std::shared_ptr<const NodeType> type) : type_(std::move(type)) {}

Node::~Node() {
  // A node without a plug-in object has no entry in the book, so the lock is not needed. For the
  // others the entry goes before the member user_ is destroyed, which happens after this body.
  if (!user_) return;
  PluginNodeBook& book = pluginNodeBook();
  std::lock_guard lock(book.mutex);
  book.nodes.erase(this);
}

MFn::Type Node::apiType() const { return type_->apiType; }

const std::string& Node::typeName() const { return type_->name; }

MTypeId Node::typeId() const { return type_->id; }

const std::vector<std::shared_ptr<Attribute>>& Node::staticAttributes() const {
  return type_->attributes;
}

std::vector<std::shared_ptr<Attribute>> Node::allAttributes() const {
  std::vector<std::shared_ptr<Attribute>> out;
  for (auto& a : type_->attributes) flatten(a, out);
  for (auto& a : dynamic_) flatten(a, out);
  return out;
}

std::shared_ptr<Attribute> Node::findAttribute(std::string_view name) const {
  // A dynamic attribute may have an empty short name, which must not count as a match.
  if (name.empty()) return nullptr;
  // Top-level names first, so a top-level attribute wins over a like-named child.
  for (auto* list : {&type_->attributes, &dynamic_})
    for (auto& a : *list)
      if (a->isNamed(name)) return a;
  for (auto* list : {&type_->attributes, &dynamic_})
    for (auto& a : *list)
      if (auto found = a->find(name)) return found;
  return nullptr;
}

bool Node::hasAttribute(const Attribute* attr) const {
  if (!attr) return false;
  // Children are not listed on the node themselves, so the test climbs to the top of the chain and
  // compares that by identity. A like-named attribute of another node does not pass.
  const Attribute* top = attr->chain().front();
  for (auto* list : {&type_->attributes, &dynamic_})
    for (auto& a : *list)
      if (a.get() == top) return true;
  return false;
}

bool Node::isDynamic(const Attribute* attr) const {
  if (!attr) return false;
  const Attribute* top = attr->chain().front();
  return std::any_of(dynamic_.begin(), dynamic_.end(), [&](auto& a) { return a.get() == top; });
}

// All checks run before the list is touched, so a failed call leaves the node as it was.
MStatus Node::addDynamicAttribute(const std::shared_ptr<Attribute>& attr) {
  if (!attr || attr->longName.empty())
    return MStatus(MS::kInvalidParameter, "Attribute has no name");
  if (attr->parentAttribute())
    return MStatus(MS::kInvalidParameter,
                   MString("Attribute '" + attr->longName + "' is a compound child"));
  if (hasAttribute(attr.get()))
    return MStatus(MS::kInvalidParameter,
                   MString("Attribute '" + attr->longName + "' is already on " + name_));
  // Child names are checked as well as the top one, since findAttribute searches every level and a
  // clash would make a child unreachable by name.
  std::vector<std::shared_ptr<Attribute>> added;
  flatten(attr, added);
  for (auto& a : added)
    for (const std::string* n : {&a->longName, &a->shortName})
      if (!n->empty() && findAttribute(*n))
        return MStatus(MS::kInvalidParameter,
                       MString("Node " + name_ + " already has an attribute named '" + *n + "'"));
  dynamic_.push_back(attr);
  return MS::kSuccess;
}

MStatus Node::removeDynamicAttribute(const Attribute* attr) {
  auto it =
      std::find_if(dynamic_.begin(), dynamic_.end(), [&](auto& a) { return a.get() == attr; });
  if (it == dynamic_.end()) {
    if (hasAttribute(attr))
      return MStatus(MS::kInvalidParameter,
                     MString("Attribute '" + attr->longName + "' is static and cannot be removed"));
    // A null attribute ends up here too, because hasAttribute refuses null before the branch above
    // reads its name.
    return MStatus(MS::kNotFound, "Attribute not found on " + MString(name_));
  }
  // Stored keys point at attributes without owning them, and startsWith follows those pointers.
  // The values, elements, locks and clean marks must therefore go first, and the attribute is
  // released from the list last.
  PlugKey top = keyOf(attr);
  auto erasePrefixed = [&](auto& container) {
    for (auto i = container.begin(); i != container.end();) {
      if (startsWith(i->first, top))
        i = container.erase(i);
      else
        ++i;
    }
  };
  erasePrefixed(values_);
  erasePrefixed(elements_);
  for (auto i = locks_.begin(); i != locks_.end();) {
    if (startsWith(*i, top))
      i = locks_.erase(i);
    else
      ++i;
  }
  for (auto i = clean.begin(); i != clean.end();) {
    if (startsWith(*i, top))
      i = clean.erase(i);
    else
      ++i;
  }
  dynamic_.erase(it);
  return MS::kSuccess;
}

// The node's internal value wins, then the stored one, then the attribute's default. A key without
// an attribute gives an empty value.
Value Node::storedValue(const PlugKey& key) const {
  Value v;
  if (readInternal(key, v)) return v;
  auto it = values_.find(key);
  if (it != values_.end()) return it->second;
  return key.attr ? key.attr->defaultValue : Value{};
}

void Node::storeValue(const PlugKey& key, Value value) {
  // Registration comes first so that an element also exists when writeInternal takes the value and
  // nothing is put in values_.
  registerElements(key);
  if (writeInternal(key, value)) return;
  if (auto* d = std::get_if<double>(&value)) {
    bool clamped = false;
    // Numbers are fitted to the attribute's type before storage. One that had to be clamped is
    // still stored, with a warning that shows both the given and the fitted number.
    const double fitted = key.attr->roundToType(*d, &clamped);
    if (clamped)
      emitMessage(MessageKind::Warning,
                  numberText(*d) + " does not fit the " + key.attr->typeText() + " attribute " +
                      name_ + "." + key.attr->longName + "; it was set to " + numberText(fitted));
    value = fitted;
  }
  values_[key] = std::move(value);
}

// The indices come from a std::set, so they are ascending and unique; an array with no recorded
// elements gives an empty list.
std::vector<int> Node::existingIndices(const PlugKey& arrayPlug) const {
  auto it = elements_.find(arrayPlug);
  if (it == elements_.end()) return {};
  return {it->second.begin(), it->second.end()};
}

// Each array level on the way down is noted separately. For a[3].b[2], with indices {3, 2}, the
// first step records 3 under a, and the second records 2 under a[3].b, so every element of a has
// its own list of b elements.
void Node::registerElements(const PlugKey& key) {
  if (!key.attr) return;
  auto chain = key.attr->chain();
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (!chain[i]->array || key.indices[i] < 0) continue;
    PlugKey arrayPlug;
    arrayPlug.attr = chain[i];
    arrayPlug.indices.assign(key.indices.begin(), key.indices.begin() + i + 1);
    // The list is filed under the array plug, whose own index is -1, while the indices above it
    // stay as given; existingIndices must be asked with a key of the same form.
    arrayPlug.indices.back() = -1;
    elements_[arrayPlug].insert(key.indices[i]);
  }
}

void Node::removeElement(const PlugKey& element) {
  if (!element.isElement()) return;
  auto it = elements_.find(arrayKeyOf(element));
  // Only the index leaves the array's set, so the other elements keep their logical indices.
  if (it != elements_.end()) it->second.erase(element.indices.back());
  auto erasePrefixed = [&](auto& container) {
    for (auto i = container.begin(); i != container.end();) {
      if (startsWith(i->first, element))
        i = container.erase(i);
      else
        ++i;
    }
  };
  erasePrefixed(values_);
  // Lists of nested arrays below the element go as well, or a recreated element would seem to have
  // its old children.
  erasePrefixed(elements_);
  for (auto* set : {&locks_, &clean})
    for (auto i = set->begin(); i != set->end();) {
      if (startsWith(*i, element))
        i = set->erase(i);
      else
        ++i;
    }
}

bool Node::isPlugLocked(const PlugKey& key) const {
  // The walk goes from the plug up to its top level and stops at the first lock found.
  for (PlugKey k = key; !k.isNull(); k = parentKey(k))
    if (locks_.count(k)) return true;
  return false;
}

void Node::setPlugLocked(const PlugKey& key, bool lock) {
  if (lock)
    locks_.insert(key);
  else
    locks_.erase(key);
}

MStatus Node::compute(const MPlug& plug, MDataBlock& block) {
  // Once releasePluginObjects has taken the plug-in object away, the node falls through to the
  // second return, as if it never had one.
  if (user_) return user_->compute(plug, block);
  return MS::kUnknownParameter;
}

void Node::setUserNode(MPxNode* user) {
  // Takes ownership of user and destroys any previous object. This runs before the lock is taken,
  // because a plug-in destructor may drop the last handle of another node, whose destructor locks
  // the same mutex.
  user_.reset(user);
  PluginNodeBook& book = pluginNodeBook();
  std::lock_guard lock(book.mutex);
  if (user_) {
    user_->setHostNode(this);
    book.nodes.insert(this);
  } else {
    book.nodes.erase(this);
  }
}

std::size_t releasePluginObjects(const std::vector<MTypeId>& types) {
  PluginNodeBook& book = pluginNodeBook();
  std::size_t released = 0;
  // One at a time, destroyed outside the lock: a plug-in object's destructor may itself drop
  // the last handle of another node.
  for (;;) {
    std::unique_ptr<MPxNode> doomed;
    {
      std::lock_guard lock(book.mutex);
      // The search starts afresh each round, since destroying an object may have removed other
      // nodes from the book and made a kept iterator invalid.
      auto it = std::find_if(book.nodes.begin(), book.nodes.end(), [&](const Node* node) {
        return std::find(types.begin(), types.end(), node->typeId()) != types.end();
      });
      if (it == book.nodes.end()) break;
      // Moving the object out leaves user_ null, so the node's destructor will skip the book; the
      // entry has to be erased here, under the same lock.
      doomed = std::move((*it)->user_);
      book.nodes.erase(it);
    }
    doomed.reset();
    ++released;
  }
  return released;
}
void Node::setName(std::string name) {
  // The scene is told while name_ still holds the old name, because its index needs both. A node
  // outside a scene just takes the new name.
  if (scene_) scene_->nodeRenamed(*this, name_, name);
  name_ = std::move(name);
}

}  // namespace host
