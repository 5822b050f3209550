// The scene file writer: nodes in DAG order, then the other nodes, then connections and node
// locks; every name and string written as a quoted MEL literal.
#include "scene/SceneWriter.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

#include "mesh/Mesh.h"
#include "scene/BuiltInTypes.h"
#include "scene/MeshBlock.h"
#include "scene/MeshData.h"
#include "scene/NodeTypes.h"
#include "scene/SceneStatements.h"

namespace host {

// A DAG node is saved only if its ancestors up to the world are, hence the recursion on the
// parent. A transform with a camera directly below it is refused, which also drops the camera
// shape and everything else under that transform.
bool isSavedInScenes(const Node& node) {
  if (!node.type().savedInScenes) return false;
  if (!node.isDag()) return true;
  const auto& dag = static_cast<const DagNode&>(node);
  if (dag.isWorld()) return false;
  if (dag.isTransform())
    for (const auto& child : dag.children())
      if (child->hasFn(MFn::kCamera)) return false;
  const DagNode* parent = dag.parent();
  return !parent || parent->isWorld() || isSavedInScenes(*parent);
}

// Matches the names finishMeshData builds: for "a.ma", "a.ma." plus eight hex digits plus
// ".kmesh". The exact length test comes first, so the later compare offsets cannot run outside the
// name.
bool isMeshDataNameOf(const std::string& name, const std::string& sceneFileName) {
  const std::string prefix = sceneFileName + ".";
  const std::string suffix = ".kmesh";
  if (name.size() != prefix.size() + 8 + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  // isxdigit is undefined for negative values, so a char above 127 must go through unsigned char
  // first. Upper-case digits match too, though the writer emits lower case.
  return std::all_of(name.begin() + long(prefix.size()), name.begin() + long(prefix.size() + 8),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

namespace {

// to_chars gives the shortest text that reads back to the same double, and ignores the locale, so
// the decimal sign is a point everywhere. 32 bytes hold the longest such text.
std::string number(double v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

// A separate float overload keeps the text short: 0.1f gives "0.1", while widening it to double
// first would give 0.10000000149011612.
std::string number(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

// Numeric values are stored as double whatever the attribute's type, so value() asks here whether
// to print one as a whole number.
bool isIntegral(const Attribute& a) {
  if (a.kind == AttributeKind::enumeration) return true;
  switch (a.numericType) {
    case MFnNumericData::kBoolean:
    case MFnNumericData::kByte:
    case MFnNumericData::kChar:
    case MFnNumericData::kShort:
    case MFnNumericData::kLong: return true;
    default: return false;
  }
}

// Null means the type has no -attributeType word here; typeFlags tests for that and ends in its
// failure.
const char* numericTypeName(MFnNumericData::Type t) {
  switch (t) {
    case MFnNumericData::kBoolean: return "bool";
    case MFnNumericData::kByte: return "byte";
    case MFnNumericData::kChar: return "char";
    case MFnNumericData::kShort: return "short";
    case MFnNumericData::kLong: return "long";
    case MFnNumericData::kFloat: return "float";
    case MFnNumericData::kDouble: return "double";
    default: return nullptr;
  }
}

const char* dataTypeName(MFnData::Type t) {
  switch (t) {
    case MFnData::kString: return "string";
    case MFnData::kIntArray: return "Int32Array";
    case MFnData::kDoubleArray: return "doubleArray";
    case MFnData::kMatrix: return "matrix";
    default: return nullptr;
  }
}

// The nodes to write: DAG nodes parents first (in child order), then the rest in creation order.
std::vector<std::shared_ptr<Node>> savedNodes(const Scene& scene) {
  // Depth-first walk with an explicit stack. Children are pushed in reverse so the first one is
  // popped first: with A (child a1) and B below the world, the result is A, a1, B.
  std::vector<std::shared_ptr<Node>> out;
  std::vector<std::shared_ptr<DagNode>> stack(scene.world()->children().rbegin(),
                                              scene.world()->children().rend());
  while (!stack.empty()) {
    // Copied, not referenced, because pop_back destroys the stack's own element.
    auto node = stack.back();
    stack.pop_back();
    // Skipping before the children are pushed leaves out the whole subtree.
    if (!isSavedInScenes(*node)) continue;
    out.push_back(node);
    stack.insert(stack.end(), node->children().rbegin(), node->children().rend());
  }
  for (const auto& n : scene.nodes())
    if (!n->isDag() && isSavedInScenes(*n)) out.push_back(n);
  return out;
}

// Builds one scene file's text in body_, with large meshes as bytes in meshData_. The members only
// accumulate and are never reset, so an object serves a single write().
class Writer {
 public:
  Writer(const Scene& scene, const std::string& sceneFileName)
      : scene_(scene), sceneFileName_(sceneFileName) {}

  MStatus write(SceneFileContent& out) {
    nodes_ = savedNodes(scene_);
    // Must be complete before connections() runs, since it looks up there whether the source of an
    // input is written too.
    for (const auto& n : nodes_) saved_.insert(n.get());
    // The first node that cannot be written ends the save. `out` has not been touched by then, so
    // the caller's content stays as it was.
    for (const auto& n : nodes_)
      if (auto s = node(*n); !s) return s;
    // Connections wait until every node has its createNode and addAttr statements, so both ends
    // exist whatever the node order.
    for (const auto& n : nodes_) connections(*n);
    // Node locks come last, so no later statement edits a node that is already locked.
    for (const auto& n : nodes_)
      if (n->locked) statement("lockNode -lock true " + melQuoted(n->name()));
    // Has to precede the assembly of out.text because it replaces the placeholders in body_. The
    // header is also chosen only now, as explicitNormals_ is settled once every mesh has been
    // written.
    finishMeshData(out);
    out.text = std::string(explicitNormals_ ? kSceneFileHeaderWithNormals : kSceneFileHeader) +
               "\n" + body_ + kSceneFileTrailer + std::to_string(count_) + " statements\n";
    return MS::kSuccess;
  }

 private:
  // All statements pass through here, which keeps count_ equal to the number in the trailer. A
  // mesh or array spread over many lines still counts once.
  void statement(const std::string& text) {
    body_ += text;
    body_ += ";\n";
    ++count_;
  }

  MStatus failure(const Node& n, const std::string& what) const {
    return MStatus(MS::kFailure, MString("Cannot save " + n.name() + ": " + what));
  }

  MStatus node(const Node& n) {
    std::string create = "createNode " + n.typeName() + " -name " + melQuoted(n.name());
    if (n.isDag()) {
      const DagNode* parent = static_cast<const DagNode&>(n).parent();
      // The bare name is enough because the scene keeps names unique, and savedNodes has already
      // put the parent earlier in the text. A node directly below the world gets no flag.
      if (parent && !parent->isWorld()) create += " -parent " + melQuoted(parent->name());
    }
    statement(create + " -skipSelect");
    // Dynamic attributes are declared before any plugs() call writes their values or locks.
    for (const auto& a : n.dynamicAttributes())
      if (auto s = dynamicAttribute(n, *a); !s) return s;
    if (n.hasFn(MFn::kMesh)) mesh(static_cast<const MeshShape&>(n));
    for (const auto& a : n.staticAttributes())
      if (auto s = plugs(n, *a, keyOf(a.get())); !s) return s;
    for (const auto& a : n.dynamicAttributes())
      if (auto s = plugs(n, *a, keyOf(a.get())); !s) return s;
    return MS::kSuccess;
  }

  // addAttr -longName L -shortName S -attributeType T | -dataType T [flags] NODE
  MStatus dynamicAttribute(const Node& n, const Attribute& a) {
    // Flags are added only where the attribute departs from the plain case. A storable, readable,
    // writable double "weight"/"w" with default 0 gives: addAttr -longName "weight" -shortName "w"
    // -attributeType double "node".
    std::string text =
        "addAttr -longName " + melQuoted(a.longName) + " -shortName " + melQuoted(a.shortName);
    if (auto s = typeFlags(n, a, text); !s) return s;
    if (!a.storable) text += " -storable false";
    if (a.hidden) text += " -hidden true";
    if (a.keyable) text += " -keyable true";
    if (!a.readable) text += " -readable false";
    if (!a.writable) text += " -writable false";
    if (a.usedAsFilename) text += " -usedAsFilename";
    if (a.array) text += " -multi";
    // Tests whether a bound is present, not its value, so a minimum of 0 is still written.
    if (a.minValue) text += " -minValue " + number(*a.minValue);
    if (a.maxValue) text += " -maxValue " + number(*a.maxValue);
    statement(text + " " + melQuoted(n.name()));
    return MS::kSuccess;
  }

  MStatus typeFlags(const Node& n, const Attribute& a, std::string& text) {
    const std::string unsupported =
        "the attribute " + a.longName + " (" + a.typeText() + ") cannot be written to a scene file";
    if (a.kind == AttributeKind::numeric && numericTypeName(a.numericType)) {
      text += std::string(" -attributeType ") + numericTypeName(a.numericType);
      // A default of 0 is left out; the reader has to take a missing -defaultValue as 0.
      if (const double* d = std::get_if<double>(&a.defaultValue); d && *d != 0.0)
        text += " -defaultValue " + number(*d);
      return MS::kSuccess;
    }
    // Only a compound of exactly three doubles has a type word. Other compounds, and enumerations,
    // which are not of the numeric kind, fall through to the failure at the end.
    if (a.kind == AttributeKind::compound && a.children.size() == 3 &&
        std::all_of(a.children.begin(), a.children.end(), [](const auto& c) {
          return c->kind == AttributeKind::numeric && c->numericType == MFnNumericData::kDouble;
        })) {
      text += " -attributeType double3";
      return MS::kSuccess;
    }
    if (a.kind == AttributeKind::message) {
      text += " -attributeType message";
      return MS::kSuccess;
    }
    if (a.kind == AttributeKind::typed && dataTypeName(a.dataType)) {
      text += std::string(" -dataType ") + melQuoted(dataTypeName(a.dataType));
      return MS::kSuccess;
    }
    return failure(n, unsupported);
  }

  std::string plugName(const Node& n, const PlugKey& key) const {
    return melQuoted(n.name() + "." + keyText(key));
  }

  // The plug at `key` and everything below it: elements of an array, children of a compound.
  MStatus plugs(const Node& n, const Attribute& a, const PlugKey& key) {
    // The plug's own value goes first, then those below it, then its lock, so none of these values
    // is set after the lock.
    if (auto s = value(n, a, key); !s) return s;
    // A negative last index means the array as a whole. Each existing element recurses with the
    // same attribute and a real index, which then takes the other branch to the children. With
    // elements 0 and 4, only those two are visited.
    if (a.array && key.indices.back() < 0) {
      for (int i : n.existingIndices(key))
        if (auto s = plugs(n, a, elementKey(key, i)); !s) return s;
    } else {
      for (const auto& c : a.children)
        if (auto s = plugs(n, *c, childKey(key, c.get())); !s) return s;
    }
    if (n.isPlugLockedItself(key)) statement("setAttr -lock true " + plugName(n, key));
    return MS::kSuccess;
  }

  // An input on a compound or array element also drives what lies below it, so the walk climbs
  // from the plug through its parents. A driven child does not stop its parent or siblings from
  // being written.
  bool drivenOrComputed(const Node& n, const Attribute& a, const PlugKey& key) const {
    if (n.type().isComputed(&a)) return true;
    for (PlugKey k = key; !k.isNull(); k = parentKey(k))
      if (n.inputs.count(k)) return true;
    return false;
  }

  MStatus value(const Node& n, const Attribute& a, const PlugKey& key) {
    // Having nothing to write is a success, not an error. A driven or computed plug is skipped
    // because its value comes from elsewhere.
    if (!n.hasStoredValue(key) || !a.storable || drivenOrComputed(n, a, key)) return MS::kSuccess;
    const Value v = n.storedValue(key);
    const std::string plug = plugName(n, key);
    if (const double* d = std::get_if<double>(&v)) {
      // Integral types avoid number(), whose shortest form of 100000 is "1e+05"; to_string of the
      // integer gives "100000".
      statement("setAttr " + plug + " " +
                (isIntegral(a) ? std::to_string(static_cast<long long>(*d)) : number(*d)));
    } else if (const std::string* s = std::get_if<std::string>(&v)) {
      statement("setAttr -type \"string\" " + plug + " " + melQuoted(*s));
    } else if (const auto* o = std::get_if<std::shared_ptr<Object>>(&v); o && *o) {
      return dataValue(n, a, plug, **o);
    } else if (!std::holds_alternative<std::monostate>(v)) {
      // A value kind not handled above stops the save instead of being lost silently; only
      // monostate passes without a statement.
      return failure(n, "the value of " + keyText(key) + " (" + a.typeText() +
                            ") cannot be written to a scene file");
    }
    return MS::kSuccess;
  }

  template <class T>
  void arrayValue(const std::string& type, const std::string& plug, const std::vector<T>& values) {
    // The element count precedes the values, so an empty array is written as just "0".
    std::string text = "setAttr -type " + type + " " + plug + " " + std::to_string(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Breaks the line before every 16th value, starting with the first: 20 values make one line
      // of 16 and one of 4.
      text += (i % 16 == 0) ? "\n  " : " ";
      // The choice is made at compile time because number() has double and float overloads only,
      // and a call with an int would be ambiguous.
      if constexpr (std::is_same_v<T, int>)
        text += std::to_string(values[i]);
      else
        text += number(values[i]);
    }
    statement(text);
  }

  MStatus dataValue(const Node& n, const Attribute& a, const std::string& plug, const Object& o) {
    if (auto* d = dynamic_cast<const IntArrayDataObject*>(&o)) {
      arrayValue("Int32Array", plug, d->values);
    } else if (auto* d = dynamic_cast<const DoubleArrayDataObject*>(&o)) {
      arrayValue("doubleArray", plug, d->values);
    } else if (auto* d = dynamic_cast<const StringDataObject*>(&o)) {
      statement("setAttr -type \"string\" " + plug + " " + melQuoted(d->text));
    } else {
      return failure(n, "the value of " + a.longName + " (" + a.typeText() +
                            ") cannot be written to a scene file");
    }
    return MS::kSuccess;
  }

  // connectAttr for each input of `n` whose source is saved too, sorted by plug name.
  void connections(const Node& n) {
    // Destination first in each pair, so the sort orders by it and the text does not depend on the
    // order of the inputs container. The order is textual: "[10]" comes before "[2]".
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& [dst, src] : n.inputs) {
      auto source = src.node.lock();
      // Skips a source that no longer exists or is not written, since connectAttr would name a
      // node absent from the file.
      if (!source || !saved_.count(source.get())) continue;
      lines.push_back({plugName(n, dst), plugName(*source, src.key)});
    }
    std::sort(lines.begin(), lines.end());
    for (const auto& [dst, src] : lines) statement("connectAttr " + src + " " + dst);
  }

  // polyMeshData: a driven shape's geometry comes from its input, so only undriven shapes have
  // their own to write.
  void mesh(const MeshShape& shape) {
    if (shape.inputs.count(keyOf(meshAttributes().inMesh.get()))) return;
    const Mesh& m = *shape.geometry()->mesh;
    const MeshBlockCounts c = MeshBlockCounts::of(m);
    std::string text = "polyMeshData -vertices " + std::to_string(c.vertices) + " -faces " +
                       std::to_string(c.faces) + " -faceVertices " +
                       std::to_string(c.faceVertices) + " -uvs " + std::to_string(c.uvs);
    // A mesh of exactly kInlineMeshVertices vertices is still written inline; only larger ones go
    // to the data file.
    if (m.numVertices() > kInlineMeshVertices) {
      // Both offsets are taken before anything is appended: body_.size() is where this statement
      // will start, and meshData_.size() is where its block will start, the same number -offset
      // gets.
      pendingMeshes_.push_back({body_.size(), meshData_.size()});
      text += " -file " + std::string(kNamePlaceholder) + " -offset " +
              std::to_string(meshData_.size()) + " -bytes " + std::to_string(c.blockBytes());
      appendMeshBlock(m, meshData_);
      statement(text + " " + melQuoted(shape.name()));
    } else {
      statement(text + " " + melQuoted(shape.name()) + inlineMesh(m));
    }
    normals(shape.name(), m);
  }

  // polyMeshNormals: the vertices whose normal was set explicitly, each "vertex nx ny nz".
  void normals(const std::string& shapeName, const Mesh& m) {
    // A store that is not empty may still have no vertex marked explicit, so the count is checked
    // again after the loop. Without a statement, the header must not switch either.
    if (m.explicitNormalStore().empty()) return;
    std::string list;
    int count = 0;
    for (int v = 0; v < m.numVertices(); ++v) {
      if (!m.hasExplicitNormal(v)) continue;
      const Vec3f n = m.vertexNormal(v);
      list +=
          "\n  " + std::to_string(v) + " " + number(n.x) + " " + number(n.y) + " " + number(n.z);
      ++count;
    }
    if (count == 0) return;
    explicitNormals_ = true;
    statement("polyMeshNormals -count " + std::to_string(count) + " " + melQuoted(shapeName) +
              list);
  }

  // Positions, then all face sizes on one line, then each face's vertex ids, then UVs and each
  // face's UV ids. No marker separates the sections; the counts in the statement's flags tell them
  // apart.
  static std::string inlineMesh(const Mesh& m) {
    std::string text;
    for (int v = 0; v < m.numVertices(); ++v) {
      const Vec3f p = m.position(v);
      text += "\n  " + number(p.x) + " " + number(p.y) + " " + number(p.z);
    }
    text += "\n ";
    for (int f = 0; f < m.numFaces(); ++f) text += " " + std::to_string(m.faceVertexCount(f));
    for (int f = 0; f < m.numFaces(); ++f) {
      text += "\n ";
      for (int id : m.faceVertices(f)) text += " " + std::to_string(id);
    }
    if (!m.hasUVs()) return text;
    for (int i = 0; i < m.numUVs(); ++i)
      text += "\n  " + number(m.uvs().u[std::size_t(i)]) + " " + number(m.uvs().v[std::size_t(i)]);
    // `corner` runs on across faces because cornerUVs is one flat list: after a quad, the next
    // face starts at corner 4.
    for (int f = 0, corner = 0; f < m.numFaces(); ++f) {
      text += "\n ";
      for (int k = 0; k < m.faceVertexCount(f); ++k, ++corner)
        text += " " + std::to_string(m.uvs().cornerUVs[std::size_t(corner)]);
    }
    return text;
  }

  // The data file's name depends on its bytes, so it is put into the text once they are known.
  void finishMeshData(SceneFileContent& out) {
    out.meshData = std::move(meshData_);
    out.meshDataName.clear();
    // With no large mesh, the data and its name both stay empty.
    if (pendingMeshes_.empty()) return;
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes a 32-bit length, so the data is fed in steps of at most 1 GiB, each continuing
    // the previous checksum: 2.5 GiB takes three steps.
    for (std::size_t at = 0; at < out.meshData.size(); at += kCrcStep)
      crc = crc32(crc, reinterpret_cast<const Bytef*>(out.meshData.data() + at),
                  static_cast<uInt>(std::min(kCrcStep, out.meshData.size() - at)));
    char hex[9];
    // Zero-padded to eight digits, the length isMeshDataNameOf demands; the ninth char of the
    // buffer holds the terminator.
    std::snprintf(hex, sizeof hex, "%08lx", crc & 0xffffffffUL);
    out.meshDataName = sceneFileName_ + "." + hex + ".kmesh";
    const std::string quoted = melQuoted(out.meshDataName);
    std::string body;
    std::size_t from = 0;
    // textAt values refer to the old body_, so the new text is built in a separate string;
    // replacing in place would shift every later offset. The entries are already in ascending
    // order because body_ only grew.
    for (const auto& p : pendingMeshes_) {
      // The search starts at the statement itself, where only flags and counts precede the
      // placeholder, so the first hit is this mesh's own.
      const std::size_t at = body_.find(kNamePlaceholder, p.textAt);
      body.append(body_, from, at - from);
      body += quoted;
      from = at + std::string_view(kNamePlaceholder).size();
    }
    body.append(body_, from);
    body_ = std::move(body);
  }

  static constexpr const char* kNamePlaceholder = "\x01";
  static constexpr std::size_t kCrcStep = std::size_t(1) << 30;

  struct PendingMesh {
    std::size_t textAt;
    std::size_t dataAt;
  };

  // Held by reference, so the scene must outlive the writer and stay unchanged while it runs.
  const Scene& scene_;
  std::string sceneFileName_;
  std::vector<std::shared_ptr<Node>> nodes_;
  // Raw pointers suffice for lookup, as nodes_ keeps the nodes alive.
  std::set<const Node*> saved_;
  std::string body_;
  std::size_t count_ = 0;
  std::string meshData_;
  std::vector<PendingMesh> pendingMeshes_;
  bool explicitNormals_ = false;  // a polyMeshNormals statement was written
};

}  // namespace

// A fresh Writer for each call, so no state carries over. The file name is used only to name the
// mesh data file.
MStatus writeSceneFile(const Scene& scene, const std::string& sceneFileName,
                       SceneFileContent& out) {
  return Writer(scene, sceneFileName).write(out);
}

}  // namespace host
