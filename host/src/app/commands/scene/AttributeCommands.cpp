// Attribute commands: getAttr, setAttr and addAttr.
//   getAttr pPlane1.translateX;  getAttr -type node.fileName;  getAttr -size node.ids;  getAttr -lock n.w;
//   setAttr pPlane1.tx 2;  setAttr pPlane1.t 1 2 3;  setAttr -type "string" n.fileName "a.pgm";
//   setAttr -type Int32Array n.ids 3 4 5 6;  setAttr -lock true n.width;
//   addAttr -ln width -sn w -at short -dv 3 node;  addAttr -ln fileName -dt "string" -uaf node;
#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/commands/AppCommands.h"
#include "app/commands/scene/SceneCommandSupport.h"
#include "scene/Graph.h"
#include "scene/MeshData.h"

namespace host {

namespace {

using namespace scenecmd;
using MelValue = mel::Value;
using PlugValue = host::Value;

// Decides whether getAttr answers with a MEL int or a float. Enumerations count as integers, and a
// boolean therefore reads as 0 or 1; float and double fall to the default.
bool isIntegerType(const Attribute& a) {
  if (a.kind == AttributeKind::enumeration) return true;
  if (a.kind != AttributeKind::numeric) return false;
  switch (a.numericType) {
    case MFnNumericData::kBoolean:
    case MFnNumericData::kByte:
    case MFnNumericData::kChar:
    case MFnNumericData::kShort:
    case MFnNumericData::kLong: return true;
    default: return false;
  }
}

// True for a compound that can be read and written as a flat list of numbers, one per child. An
// empty compound fails, and so does one with a nested compound or an enumeration as a child,
// because each child must itself be of numeric kind. melValueOf and valuesFor both rely on this,
// so that what getAttr returns as a list is also what setAttr takes as one.
bool isNumericCompound(const Attribute& a) {
  if (a.kind != AttributeKind::compound || a.children.empty()) return false;
  for (const auto& c : a.children)
    if (c->kind != AttributeKind::numeric) return false;
  return true;
}

// A MEL value as a number: ints, floats and numeric strings.
bool numberOf(const MelValue& v, double& out) {
  // An int widens to the floating value here, so callers work with doubles alone and check for
  // whole numbers themselves where they need them.
  if (v.isNumber()) return out = v.asFloat(), true;
  if (v.type() != mel::Type::String) return false;
  const std::string s = v.asString();
  const char* begin = s.data();
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(begin, end, out);
  // The whole string has to be consumed: "2.5" gives 2.5, while "2.5cm" and " 2" are refused. A
  // refused string may still have written its leading number to `out`, so callers must look at the
  // result before using it.
  return ec == std::errc() && ptr == end;
}

// A plug resolved once and kept in the forms the helpers need: the node and key for direct access
// to stored data, the MPlug for its printable name. The shared pointer keeps the node alive while
// the command works on it.
struct PlugAt {
  std::shared_ptr<Node> node;
  PlugKey key;
  MPlug plug;
};

// Turns the user's text into a plug. On failure the result is empty and `error` holds the reason;
// on success `error` is left untouched.
std::optional<PlugAt> findPlug(Application& app, const std::string& name, std::string& error) {
  // A name without a dot cannot name an attribute, so it gets a message that shows the expected
  // form instead of the scene's lookup error.
  if (name.find('.') == std::string::npos) {
    error = "Give an attribute as node.attribute: " + name;
    return std::nullopt;
  }
  MStatus s;
  MPlug plug = app.scene().findPlug(name, &s);
  if (plug.isNull()) {
    error = s.errorString().asStdString();
    return std::nullopt;
  }
  return PlugAt{plugNode(plug), plugKey(plug), plug};
}

// The MEL value of a plug that names one place.
std::optional<MelValue> melValueOf(const PlugAt& p, std::string& error) {
  const Attribute& a = *p.key.attr;
  // Reads one evaluated number; a value that holds no double counts as 0. It takes the key as a
  // parameter so that the compound branch can use it for each child.
  auto number = [&](const PlugKey& key) {
    PlugValue v = evaluatedValue(*p.node, key);
    const double* d = std::get_if<double>(&v);
    return d ? *d : 0.0;
  };
  if (a.kind == AttributeKind::numeric || a.kind == AttributeKind::enumeration) {
    const double d = number(p.key);
    // The cast drops any fraction, so a held 2.7 on an integer attribute would be shown as 2.
    return isIntegerType(a) ? MelValue(static_cast<int>(d)) : MelValue(d);
  }
  if (isNumericCompound(a)) {
    std::vector<double> values;
    // Each child is evaluated by its own key, because the numbers belong to the children and not
    // to the compound: translate gives the three values of its children in child order.
    for (const auto& c : a.children) values.push_back(number(childKey(p.key, c.get())));
    return MelValue(values);
  }
  PlugValue v = evaluatedValue(*p.node, p.key);
  // Also catches an attribute of another kind whose value turns out to be a matrix. A matrix
  // attribute that holds no matrix value reads as the identity, so the answer has 16 numbers
  // either way.
  if (a.kind == AttributeKind::matrix || std::holds_alternative<Matrix16>(v)) {
    const Matrix16 m =
        std::holds_alternative<Matrix16>(v) ? std::get<Matrix16>(v) : identityMatrix16();
    return MelValue(std::vector<double>(m.begin(), m.end()));
  }
  if (a.kind == AttributeKind::typed) {
    // Points into `v`, and is null when `v` holds something other than a data object. The object
    // pointer itself may be null too, which is why the cases below test both.
    auto* object = std::get_if<std::shared_ptr<Object>>(&v);
    switch (a.dataType) {
      // A string can be held directly, as setAttr stores it, or inside a data object. With neither
      // present the answer is an empty string and not an error.
      case MFnData::kString: {
        if (auto* s = std::get_if<std::string>(&v)) return MelValue(*s);
        if (object && *object)
          if (auto* s = dynamic_cast<StringDataObject*>(object->get())) return MelValue(s->text);
        return MelValue(std::string());
      }
      // A missing data object, or one of another class, reads as an empty array, so a script can
      // ask for the size of an attribute that was not set yet.
      case MFnData::kIntArray: {
        if (object && *object)
          if (auto* d = dynamic_cast<IntArrayDataObject*>(object->get()))
            return MelValue(d->values);
        return MelValue(std::vector<int>());
      }
      case MFnData::kDoubleArray: {
        if (object && *object)
          if (auto* d = dynamic_cast<DoubleArrayDataObject*>(object->get()))
            return MelValue(d->values);
        return MelValue(std::vector<double>());
      }
      default: break;
    }
  }
  // Reached by message attributes, by compounds with children that are not numeric, and by typed
  // data without a MEL form.
  error = "The value of " + p.plug.name().asStdString() + " (" + a.typeText() + ") cannot be shown";
  return std::nullopt;
}

CommandResult getAttr(Application& app, const ParsedCall& call) {
  std::string error;
  auto p = findPlug(app, call.objects[0].asString(), error);
  if (!p) return fail("getAttr", error);
  const Attribute& a = *p->key.attr;
  // The flags are tested in the order type, lock, size, and the first one present decides the
  // answer. All three come before the array check below, so they also work on a whole array plug.
  if (call.has("type")) return CommandResult::success(MelValue(a.typeText()));
  if (call.has("lock"))
    return CommandResult::success(MelValue(p->node->isPlugLocked(p->key) ? 1 : 0));
  if (call.has("size")) {
    // Counts the elements that exist, not the highest index plus one: an array with elements 0 and
    // 5 has size 2.
    if (p->key.isArrayPlug())
      return CommandResult::success(
          MelValue(static_cast<int>(p->node->existingIndices(p->key).size())));
    if (a.kind == AttributeKind::typed &&
        (a.dataType == MFnData::kIntArray || a.dataType == MFnData::kDoubleArray)) {
      // For array data the size is the number of values inside it. A value that cannot be read
      // counts as 0, and the error text is dropped.
      auto v = melValueOf(*p, error);
      return CommandResult::success(MelValue(v ? static_cast<int>(v->arraySize()) : 0));
    }
    return CommandResult::success(MelValue(1));
  }
  // Reading a value needs a plug that names one place, so a whole array, or a path that leaves out
  // an element index, is refused here.
  if (!p->key.isAddressable() || p->key.isArrayPlug())
    return fail("getAttr", p->plug.name().asStdString() +
                               " is an array: give an element, e.g. [0], or use -size");
  auto v = melValueOf(*p, error);
  if (!v) return fail("getAttr", error);
  return CommandResult::success(*v);
}

// One plug's value and lock, before and after a setAttr.
struct PlugChange {
  // The undo and redo closures hold copies of this struct, and the shared pointer keeps the node
  // alive for as long as the step exists.
  std::shared_ptr<Node> node;
  PlugKey key;
  PlugValue before, after;
  bool lockedBefore = false, lockedAfter = false;
  // False for an entry that only changes the lock; its before and after values are then left
  // unused.
  bool valueChanged = false;
  PlugKey newElement;  // the array element the change brought into being, if any
};

// The array element at or above `key` that does not exist yet (setting it creates it), or null.
PlugKey elementCreatedBy(const Node& node, const PlugKey& key) {
  // Walks from the plug itself up through its parents and stops at the nearest missing element.
  // With elements 0 and 1 present, setting a child of element 3 passes the child, which is no
  // element, and returns the key of element 3.
  for (PlugKey k = key; !k.isNull(); k = parentKey(k)) {
    if (!k.isElement()) continue;
    const auto present = node.existingIndices(arrayKeyOf(k));
    if (std::find(present.begin(), present.end(), k.indices.back()) == present.end()) return k;
  }
  return {};
}

// Puts one change into its after state (`forward`) or its before state. It writes to the node
// directly, without the checks of setPlugValue, and serves undo, redo and the rollback in
// makeChanges.
void applyChange(const PlugChange& c, bool forward) {
  // Unlock first so the value can go in, then lock as it was.
  c.node->setPlugLocked(c.key, false);
  // An element that the change created is removed again instead of getting its old value back;
  // otherwise undo would leave an extra index that -size counts.
  if (c.valueChanged && !forward && !c.newElement.isNull()) {
    c.node->removeElement(c.newElement);
    // The element is gone, so the array above it is what gets marked dirty.
    dirtyPlug(*c.node, arrayKeyOf(c.newElement));
  } else if (c.valueChanged) {
    c.node->storeValue(c.key, forward ? c.after : c.before);
    plugChanged(*c.node, c.key);
  }
  c.node->setPlugLocked(c.key, forward ? c.lockedAfter : c.lockedBefore);
}

// The new values setAttr gives the plug (one key per value), checked against its type.
bool valuesFor(const PlugAt& p, const std::string& type, const std::vector<MelValue>& args,
               std::vector<std::pair<PlugKey, PlugValue>>& out, std::string& error) {
  // Every failure below fills `error` and returns false through the comma operator. Nothing in the
  // scene changes here; the function only fills `out`.
  const Attribute& a = *p.key.attr;
  const std::string name = p.plug.name().asStdString();
  // Converts the arguments from index `from` on and stops at the first one that is not a number.
  // The array types pass 1 to skip their leading count, plain numbers pass 0.
  auto numbers = [&](size_t from, std::vector<double>& values) {
    for (size_t i = from; i < args.size(); ++i) {
      double d;
      if (!numberOf(args[i], d))
        return error = "Not a number for " + name + ": " + args[i].asString(), false;
      values.push_back(d);
    }
    return true;
  };
  if (type == "string") {
    if (a.kind != AttributeKind::typed || a.dataType != MFnData::kString)
      return error = name + " is not a string attribute (it is " + a.typeText() + ")", false;
    if (args.size() != 1) return error = "Give one string for " + name, false;
    out.push_back({p.key, PlugValue(args[0].asString())});
    return true;
  }
  if (type == "Int32Array" || type == "doubleArray") {
    const bool ints = type == "Int32Array";
    if (a.kind != AttributeKind::typed ||
        a.dataType != (ints ? MFnData::kIntArray : MFnData::kDoubleArray))
      return error = name + " is not of type " + type + " (it is " + a.typeText() + ")", false;
    double count;
    // The order of the tests matters: the argument must exist and convert before `count` is read.
    // Fractions fail the comparison with floor, and so does NaN, which is unequal to itself.
    if (args.empty() || !numberOf(args[0], count) || count < 0 || count != std::floor(count))
      return error = "Give the number of elements for " + name + " first", false;
    // For "3 4 5 6" the count is 3 and args.size() - 1 is also 3, so the data becomes 4, 5, 6. A
    // count of 0 with nothing after it makes an empty array.
    if (count != static_cast<double>(args.size() - 1))  // compared as a double: any count fits
      return error = name + ": " + mel::formatFloat(count) + " elements announced, " +
                     std::to_string(args.size() - 1) + " given",
             false;
    std::vector<double> values;
    if (!numbers(1, values)) return false;
    std::shared_ptr<Object> data;
    if (ints) {
      auto d = std::make_shared<IntArrayDataObject>();
      for (double v : values) {
        // Checked before the cast, since converting a double outside the range of int is undefined
        // behaviour. The bounds themselves are accepted.
        if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
          return error = "Not a 32-bit integer for " + name, false;
        d->values.push_back(static_cast<int>(v));
      }
      data = d;
    } else {
      auto d = std::make_shared<DoubleArrayDataObject>();
      d->values = values;
      data = d;
    }
    out.push_back({p.key, PlugValue(data)});
    return true;
  }
  // These type names are accepted but select nothing: from here on the attribute's own kind
  // decides how many numbers are needed and where they go.
  if (!type.empty() && type != "double" && type != "float" && type != "long" && type != "short" &&
      type != "bool" && type != "double3" && type != "float3" && type != "double2" &&
      type != "float2")
    return error = "Unknown -type " + type, false;
  // Stops before the number conversion, which would otherwise report a text value as "Not a
  // number" and hide the missing flag.
  if (a.kind == AttributeKind::typed && a.dataType == MFnData::kString)
    return error = "Use -type \"string\" to set the string attribute " + name, false;
  std::vector<double> values;
  if (!numbers(0, values)) return false;
  if (a.kind == AttributeKind::numeric || a.kind == AttributeKind::enumeration) {
    if (values.size() != 1) return error = "Give one value for " + name, false;
    // The number goes on as a double even for integer attributes. makeChanges reads back what was
    // really stored after setting it.
    out.push_back({p.key, PlugValue(values[0])});
    return true;
  }
  if (isNumericCompound(a)) {
    // A compound needs one number per child. "setAttr pPlane1.t 1 2 3" yields three pairs, each
    // with a child's key, so later steps treat the children as separate changes.
    if (values.size() != a.children.size())
      return error = "Give " + std::to_string(a.children.size()) + " values for " + name, false;
    for (size_t i = 0; i < values.size(); ++i)
      out.push_back({childKey(p.key, a.children[i].get()), PlugValue(values[i])});
    return true;
  }
  return error = name + " (" + a.typeText() + ") cannot be set from MEL", false;
}

// One change per value to set, with what it replaces; a lock given for a compound whose
// children take the values is a change of its own.
std::vector<PlugChange> changesFor(const PlugAt& p,
                                   std::vector<std::pair<PlugKey, PlugValue>>& values,
                                   bool lockGiven, bool lock) {
  std::vector<PlugChange> changes;
  for (auto& [key, value] : values) {
    PlugChange c;
    c.node = p.node;
    c.key = key;
    // Takes the stored value and not the evaluated one, because undo has to write back what the
    // node itself held.
    c.before = p.node->storedValue(key);
    if (auto* o = std::get_if<std::shared_ptr<Object>>(&c.before); o && *o) {
      // Keep a copy of array data, which function sets may change in place.
      if (auto* d = dynamic_cast<IntArrayDataObject*>(o->get()))
        c.before = std::make_shared<IntArrayDataObject>(*d);
      if (auto* d = dynamic_cast<DoubleArrayDataObject*>(o->get()))
        c.before = std::make_shared<DoubleArrayDataObject>(*d);
    }
    c.valueChanged = !std::holds_alternative<std::monostate>(value);
    // Must be worked out before any value is set. Once the element exists it can no longer be told
    // apart from one that was there earlier.
    c.newElement = elementCreatedBy(*p.node, key);
    c.after = c.valueChanged ? value : c.before;
    c.lockedBefore = p.node->isPlugLockedItself(key);
    // The -lock flag applies to the plug the user named. Children that take values for a compound
    // keep their own lock state.
    c.lockedAfter = key == p.key && lockGiven ? lock : c.lockedBefore;
    changes.push_back(std::move(c));
  }
  // True in two cases: a call with -lock and no value, where the list is still empty, and a
  // compound whose children carry the values, where no entry has the compound's own key.
  if (lockGiven && std::none_of(changes.begin(), changes.end(),
                                [&](const PlugChange& c) { return c.key == p.key; })) {
    PlugChange c;
    c.node = p.node;
    c.key = p.key;
    c.lockedBefore = p.node->isPlugLockedItself(p.key);
    c.lockedAfter = lock;
    changes.insert(changes.begin(), std::move(c));
  }
  return changes;
}

// Checks every value against its plug, then makes the changes; on a failure those made are
// taken back and the reason is returned.
MStatus makeChanges(const PlugAt& p, std::vector<PlugChange>& changes, bool lockGiven, bool lock) {
  // All plugs are checked for an incoming connection before the first one is touched, so this
  // refusal needs no rollback. For a compound, one connected child is enough to refuse the whole
  // call.
  for (const auto& c : changes) {
    if (c.valueChanged && c.node->inputs.count(c.key))
      return MStatus(MS::kFailure,
                     makePlug(c.node, c.key).name().asStdString() + " has an incoming connection");
  }
  // An unlock has to come before the values, a lock after them. "setAttr -lock true n.w 5"
  // therefore stores 5 first and locks n.w in the loop further down.
  if (lockGiven && !lock) p.node->setPlugLocked(p.key, false);
  for (const auto& c : changes) {
    if (!c.valueChanged) continue;
    MStatus s = setPlugValue(makePlug(c.node, c.key), c.after);
    if (!s) {
      // Goes back over the whole list, last change first, including entries that were not reached
      // yet. This also restores a lock that was lifted above.
      for (auto it = changes.rbegin(); it != changes.rend(); ++it) applyChange(*it, false);
      return s;
    }
  }
  for (const auto& c : changes) c.node->setPlugLocked(c.key, c.lockedAfter);
  // The stored form of the new values (rounded to the attribute's type) is what redo puts back.
  for (auto& c : changes)
    if (c.valueChanged) c.after = c.node->storedValue(c.key);
  return MS::kSuccess;
}

// Works in stages: resolve the plug, convert the arguments, check the lock, note the old state,
// make the changes, and record the undo step last. A failure at any stage returns before anything
// is recorded.
CommandResult setAttr(Application& app, const ParsedCall& call) {
  std::string error;
  auto p = findPlug(app, call.objects[0].asString(), error);
  if (!p) return fail("setAttr", error);
  // The first object is the plug and the rest are its values: for "pPlane1.t 1 2 3" this leaves 1,
  // 2 and 3.
  const std::vector<MelValue> args(call.objects.begin() + 1, call.objects.end());
  const bool lockGiven = call.has("lock");
  if (args.empty() && !lockGiven)
    return fail("setAttr", "Give a value for " + p->plug.name().asStdString());
  // A whole array may be locked or unlocked but takes no value, hence the second test applies only
  // when there are arguments.
  if (!p->key.isAddressable() || (p->key.isArrayPlug() && !args.empty()))
    return fail("setAttr",
                p->plug.name().asStdString() + " is an array: give an element, e.g. [0]");

  // Stays empty for a call that only sets the lock. The lock check below then lets it through, so
  // an attribute that is already locked can still be locked or unlocked.
  std::vector<std::pair<PlugKey, PlugValue>> values;
  if (!args.empty() && !valuesFor(*p, call.stringValue("type"), args, values, error))
    return fail("setAttr", error);
  const bool lock = call.boolValue("lock");
  // A locked plug only takes a value when this call unlocks it.
  if (!values.empty() && p->node->isPlugLocked(p->key) &&
      !(lockGiven && !lock && p->node->isPlugLockedItself(p->key)))
    return fail("setAttr", "The attribute '" + p->plug.name().asStdString() +
                               "' is locked and cannot be changed");

  std::vector<PlugChange> changes = changesFor(*p, values, lockGiven, lock);
  if (const MStatus made = makeChanges(*p, changes, lockGiven, lock); !made)
    return fail("setAttr", made.errorString().asStdString());
  recordStep(
      app, "setAttr",
      [changes] {
        // Undo runs in the opposite order to redo. Both closures own a copy of the list, made
        // after makeChanges replaced the new values with their stored form.
        for (auto it = changes.rbegin(); it != changes.rend(); ++it) applyChange(*it, false);
      },
      [changes] {
        for (const auto& c : changes) applyChange(c, true);
      });
  return CommandResult::success();
}

struct NumericTypeName {
  const char* name;
  MFnNumericData::Type type;
};
// Names are compared exactly, including case. "long" and "int" are two spellings of the same type.
constexpr NumericTypeName kNumericTypes[] = {
    {"bool", MFnNumericData::kBoolean}, {"byte", MFnNumericData::kByte},
    {"char", MFnNumericData::kChar},    {"short", MFnNumericData::kShort},
    {"long", MFnNumericData::kLong},    {"int", MFnNumericData::kLong},
    {"float", MFnNumericData::kFloat},  {"double", MFnNumericData::kDouble},
};

struct DataTypeName {
  const char* name;
  MFnData::Type type;
};
constexpr DataTypeName kDataTypes[] = {
    {"string", MFnData::kString},
    {"Int32Array", MFnData::kIntArray},
    {"doubleArray", MFnData::kDoubleArray},
    {"matrix", MFnData::kMatrix},
};

// The attribute addAttr describes; null with the reason for a bad description.
std::shared_ptr<Attribute> describeAttribute(const ParsedCall& call, std::string& error) {
  // Either name alone is enough: with only "-ln width" the short name becomes "width" as well. The
  // error is left for the case where both are missing.
  std::string longName = call.stringValue("longName");
  std::string shortName = call.stringValue("shortName");
  if (longName.empty()) longName = shortName;
  if (shortName.empty()) shortName = longName;
  if (longName.empty())
    return error = "Give the attribute a name with -longName or -shortName", nullptr;
  for (const auto& n : {longName, shortName})
    if (!isValidAttributeName(n)) return error = "Invalid attribute name: " + n, nullptr;
  if (call.has("attributeType") && call.has("dataType"))
    return error = "Give -attributeType or -dataType, not both", nullptr;
  std::shared_ptr<Attribute> attr;
  if (call.has("dataType")) {
    const std::string type = call.stringValue("dataType");
    for (const auto& d : kDataTypes)
      if (type == d.name) attr = makeTypedAttribute(longName, shortName, d.type);
    if (!attr) return error = "Unknown -dataType " + type, nullptr;
  } else {
    // With neither type flag given, the attribute is a double whose default is 0.
    const std::string type = call.stringValue("attributeType", "double");
    for (const auto& t : kNumericTypes)
      if (type == t.name)
        attr =
            makeNumericAttribute(longName, shortName, t.type, call.floatValue("defaultValue", 0.0));
    // The null checks make these later cases apply only when the table had no match. Both triple
    // names build the same kind of attribute, with one default value handed over for it.
    if (!attr && (type == "double3" || type == "float3"))
      attr = makeDouble3Attribute(longName, shortName, call.floatValue("defaultValue", 0.0));
    if (!attr && type == "message") {
      attr = std::make_shared<Attribute>();
      attr->longName = longName;
      attr->shortName = shortName;
      attr->kind = AttributeKind::message;
    }
    if (!attr) return error = "Unknown -attributeType " + type, nullptr;
  }
  // A limit is set only when its flag is present, so an absent one is not mistaken for a limit of
  // 0.
  if (call.has("minValue")) attr->minValue = call.floatValue("minValue");
  if (call.has("maxValue")) attr->maxValue = call.floatValue("maxValue");
  attr->storable = call.boolValue("storable", true);
  attr->keyable = call.boolValue("keyable", false);
  attr->hidden = call.boolValue("hidden", false);
  attr->readable = call.boolValue("readable", true);
  attr->writable = call.boolValue("writable", true);
  // This flag and -multi take no argument, so their presence is the value, unlike the boolean
  // flags above.
  attr->usedAsFilename = call.has("usedAsFilename");
  attr->array = call.has("multi");
  return attr;
}

CommandResult addAttr(Application& app, const ParsedCall& call) {
  std::vector<std::shared_ptr<Node>> nodes;
  std::string error;
  if (!nodesOf(app, call, true, nodes, &error)) return fail("addAttr", error);
  if (nodes.empty()) return fail("addAttr", "Name the node to add the attribute to, or select it");
  std::vector<std::pair<std::shared_ptr<Node>, std::shared_ptr<Attribute>>> added;
  // Removes the attributes in reverse order of adding. It serves both the rollback of a partly
  // failed call and the recorded undo.
  auto undoAll = [](const auto& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      it->first->removeDynamicAttribute(it->second.get());
  };
  for (const auto& node : nodes) {
    // Builds a fresh attribute for each node, so that no two nodes share one object. The
    // description depends on the call alone, so a bad one already fails at the first node, before
    // anything was added.
    auto attr = describeAttribute(call, error);
    if (!attr) return fail("addAttr", error);
    MStatus s = node->addDynamicAttribute(attr);
    if (!s) {
      // Either all nodes get the attribute or none: if the third node refuses it, the second and
      // the first lose theirs again.
      undoAll(added);
      return fail("addAttr", s.errorString().asStdString());
    }
    added.push_back({node, attr});
  }
  // Both closures share the same attribute objects. Undo removes them by pointer and redo adds
  // those very objects back, so a later undo still finds them; the shared pointers keep them alive
  // in between.
  recordStep(
      app, "addAttr", [added, undoAll] { undoAll(added); },
      [added] {
        for (const auto& [node, attr] : added) node->addDynamicAttribute(attr);
      });
  return CommandResult::success();
}

}  // namespace

// The handlers keep a reference to the application, which must outlive the commands registered
// here.
void app::installAttributeCommands(Application& app) {
  mel::CommandSpec get;
  get.name = "getAttr";
  get.flags = {flag("typ", "type"), flag("s", "size"), flag("l", "lock")};
  // Exactly one object is required, which is why getAttr can read objects[0] without a check.
  get.objects = {ArgType::String, 1, 1};
  get.handler = [&app](const ParsedCall& call, mel::Interpreter&) { return getAttr(app, call); };
  app.addCommand(std::move(get));

  mel::CommandSpec set;
  set.name = "setAttr";
  set.undoable = true;
  // Here -type and -lock take an argument, while in getAttr the same flags are bare questions.
  set.flags = {flag("typ", "type", {ArgType::String}), flag("l", "lock", {ArgType::Bool}),
               flag("k", "keyable", {ArgType::Bool}), flag("cb", "channelBox", {ArgType::Bool})};
  // At least the plug name, then any number of values. They are accepted as any type, and
  // valuesFor does the checking once the attribute is known.
  set.objects = {ArgType::Any, 1, -1};
  set.handler = [&app](const ParsedCall& call, mel::Interpreter&) { return setAttr(app, call); };
  app.addCommand(std::move(set));

  mel::CommandSpec add;
  add.name = "addAttr";
  add.undoable = true;
  add.flags = {flag("ln", "longName", {ArgType::String}),
               flag("sn", "shortName", {ArgType::String}),
               flag("nn", "niceName", {ArgType::String}),
               flag("at", "attributeType", {ArgType::String}),
               flag("dt", "dataType", {ArgType::String}),
               flag("s", "storable", {ArgType::Bool}),
               flag("k", "keyable", {ArgType::Bool}),
               flag("h", "hidden", {ArgType::Bool}),
               flag("r", "readable", {ArgType::Bool}),
               flag("w", "writable", {ArgType::Bool}),
               flag("uaf", "usedAsFilename"),
               flag("m", "multi"),
               flag("dv", "defaultValue", {ArgType::Float}),
               flag("min", "minValue", {ArgType::Float}),
               flag("max", "maxValue", {ArgType::Float})};
  // Zero objects are allowed because the command can fall back on the selection.
  add.objects = {ArgType::String, 0, -1};
  add.handler = [&app](const ParsedCall& call, mel::Interpreter&) { return addAttr(app, call); };
  app.addCommand(std::move(add));
}

}  // namespace host
