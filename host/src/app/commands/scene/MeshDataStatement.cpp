// polyMeshData: reading its flags, its inline numbers or its data file block, into a mesh shape;
// polyMeshNormals: a shape's explicit vertex normals.
#include "app/commands/scene/MeshDataStatement.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "app/Application.h"
#include "mesh/Mesh.h"
#include "scene/DagNode.h"
#include "scene/MeshAccess.h"
#include "scene/MeshBlock.h"
#include "scene/MeshData.h"

namespace host {

namespace {

// Puts the statement's name in front of the text, so callers pass just the reason.
MStatus failure(const std::string& text) {
  return MStatus(MS::kFailure, MString("polyMeshData: " + text));
}

// Succeeds only if the whole text is one number of type T: "12abc" fails, "1.5" fails for an int,
// and "-1" fails for an unsigned type. Leading spaces and a plus sign are refused too, and the
// locale plays no part.
template <class T>
bool parseNumber(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// The parsed form of one statement. numbers points into the argument list given to parseRequest,
// so that list must outlive the request.
struct Request {
  MeshBlockCounts counts;
  std::string file;
  std::uint64_t offset = 0, bytes = 0;
  std::string shape;
  std::vector<const SceneArg*> numbers;
};

// Finds the field for a flag name, either a 32-bit count or a 64-bit byte position, and parses the
// value into it. A name that matches neither is an error.
MStatus countFlag(const std::string& name, const std::string& value, Request& r) {
  std::uint32_t* field = name == "vertices"       ? &r.counts.vertices
                         : name == "faces"        ? &r.counts.faces
                         : name == "faceVertices" ? &r.counts.faceVertices
                         : name == "uvs"          ? &r.counts.uvs
                                                  : nullptr;
  std::uint64_t* wide = name == "offset" ? &r.offset : name == "bytes" ? &r.bytes : nullptr;
  if (field) {
    // Counts must also fit an int, the type used for vertex and face indices: 2147483647 passes
    // and 2147483648 is refused.
    if (!parseNumber(value, *field) || *field > std::uint32_t(std::numeric_limits<int>::max()))
      return failure("-" + name + " needs a count, not " + value);
  } else if (wide) {
    if (!parseNumber(value, *wide))
      return failure("-" + name + " needs a byte count, not " + value);
  } else {
    return failure("unknown flag -" + name);
  }
  return MS::kSuccess;
}

// -flag value pairs, then the shape's name, then the inline numbers.
MStatus parseRequest(const std::vector<SceneArg>& args, Request& r) {
  std::size_t i = 0;
  // Moves two arguments at a time, flag and value, and stops at the first argument in flag
  // position that is not a flag.
  for (; i < args.size() && args[i].kind == SceneArg::Kind::Flag; i += 2) {
    if (i + 1 >= args.size()) return failure("-" + args[i].text + " needs a value");
    if (args[i].text == "file") {
      r.file = args[i + 1].text;
    } else if (auto s = countFlag(args[i].text, args[i + 1].text, r); !s) {
      return s;
    }
  }
  // A number here means the shape's name was left out and the inline data began too early.
  if (i >= args.size() || args[i].kind == SceneArg::Kind::Number)
    return failure("name the mesh shape after the flags");
  r.shape = args[i++].text;
  for (; i < args.size(); ++i) {
    // Flags are refused here as well, so they must all come before the shape's name.
    if (args[i].kind != SceneArg::Kind::Number)
      return failure("the mesh data of " + r.shape + " holds '" + args[i].text +
                     "', which is not a number");
    r.numbers.push_back(&args[i]);
  }
  // With neither a file nor numbers the request still passes and is treated as inline data, where
  // the counts decide whether that is valid.
  if (!r.file.empty() && !r.numbers.empty())
    return failure("give the mesh data of " + r.shape + " inline or in a file, not both");
  return MS::kSuccess;
}

// Accepts a bare name such as "head.bin" and refuses "../head.bin" or "/data/head.bin", so the
// name cannot point to another directory by a slash. A zero byte is refused because C file
// functions would end the name there.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Reads the inline numbers in order: positions, face counts, face vertex ids, UVs, UV ids.
class InlineReader {
 public:
  // Keeps a reference to the list, so the list must outlive the reader.
  explicit InlineReader(const std::vector<const SceneArg*>& numbers) : numbers_(numbers) {}
  // Takes the next count numbers, and T decides what is accepted: "0.5" is fine for float but not
  // for int. There is no bounds check, so the caller must have compared the total first. After a
  // failure out is only partly filled.
  template <class T>
  bool take(std::size_t count, std::vector<T>& out) {
    out.resize(count);
    for (std::size_t k = 0; k < count; ++k)
      if (!parseNumber(numbers_[next_++]->text, out[k])) return false;
    return true;
  }

 private:
  const std::vector<const SceneArg*>& numbers_;
  std::size_t next_ = 0;
};

std::optional<Mesh> inlineMesh(const Request& r, std::string& error) {
  const MeshBlockCounts& c = r.counts;
  // A quad with 4 vertices, 1 face, 4 face vertices and 4 UVs needs 12 + 1 + 4 + (8 + 4) = 29
  // numbers, or 17 without UVs. The ull factors keep the products in 64 bits.
  const std::uint64_t expected =
      3ull * c.vertices + c.faces + c.faceVertices + (c.uvs ? 2ull * c.uvs + c.faceVertices : 0);
  // This exact match is what keeps the reader below from running past the end of the list.
  if (r.numbers.size() != expected) {
    error = "the mesh data of " + r.shape + " has " + std::to_string(r.numbers.size()) +
            " numbers, " + std::to_string(expected) + " expected";
    return std::nullopt;
  }
  InlineReader in(r.numbers);
  std::vector<float> xyz, u, v;
  std::vector<int> counts, ids, corners;
  // The order of the calls is the order of the data, and || stops at the first failure, so these
  // terms must not be rearranged.
  if (!in.take(3 * c.vertices, xyz) || !in.take(c.faces, counts) || !in.take(c.faceVertices, ids) ||
      (c.uvs && (!in.take(2 * c.uvs, u) || !in.take(c.faceVertices, corners)))) {
    error = "the mesh data of " + r.shape + " holds a number of the wrong kind";
    return std::nullopt;
  }
  std::vector<Vec3f> points(c.vertices);
  for (std::size_t k = 0; k < points.size(); ++k)
    points[k] = {xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]};
  auto mesh = Mesh::create(points, counts, ids, &error);
  if (!mesh) return std::nullopt;
  if (c.uvs) {
    std::vector<float> us(c.uvs), vs(c.uvs);
    // UVs arrive as pairs: 0 0 1 0 splits into us = 0, 1 and vs = 0, 0.
    for (std::size_t k = 0; k < us.size(); ++k) us[k] = u[2 * k], vs[k] = u[2 * k + 1];
    if (!mesh->setUVs(std::move(us), std::move(vs), std::move(corners), &error))
      return std::nullopt;
  }
  return mesh;
}

// Gets the file's contents through source and decodes the one block that the request describes.
// The string stays owned by the source.
std::optional<Mesh> fileMesh(const Request& r, const MeshDataSource& source, std::string& error) {
  const std::string* bytes = source.bytes ? source.bytes(r.file, error) : nullptr;
  if (!bytes) return std::nullopt;
  // Comparing with what is left after the offset avoids adding two 64-bit values that could wrap.
  // In a 100-byte file, offset 60 with 50 bytes fails because only 40 remain.
  if (r.offset > bytes->size() || r.bytes > bytes->size() - r.offset) {
    error = "the mesh data file " + r.file + " has " + std::to_string(bytes->size()) +
            " bytes, too few for the block of " + r.shape;
    return std::nullopt;
  }
  // The view selects the block without copying it out of the file's contents.
  auto mesh = readMeshBlock(std::string_view(*bytes).substr(r.offset, r.bytes), r.counts, &error);
  if (!mesh) error = r.file + ": " + error;
  return mesh;
}

}  // namespace

// Parses a statement without touching the scene and reports which data file it uses and where its
// block ends: offset 64 with 100 bytes gives 164. For inline data the name comes back empty.
MStatus meshDataFileOf(const std::vector<SceneArg>& args, std::string& name, std::uint64_t& end) {
  Request r;
  if (auto s = parseRequest(args, r); !s) return s;
  name = r.file;
  end = r.offset + r.bytes;
  if (!name.empty() && !isPlainFileName(name))
    return failure("the mesh data file " + name + " must be a file beside the scene file");
  return MS::kSuccess;
}

// Builds the complete mesh before setting it on the shape, so a statement that fails to parse,
// resolve or decode leaves the old geometry in place.
MStatus runMeshData(Application& app, const std::vector<SceneArg>& args,
                    const MeshDataSource& source, const std::function<bool(const Node&)>& allowed) {
  Request r;
  if (auto s = parseRequest(args, r); !s) return s;
  // Checked here too, so this function does not depend on meshDataFileOf having been called first.
  if (!r.file.empty() && !isPlainFileName(r.file))
    return failure("the mesh data file " + r.file + " must be a file beside the scene file");
  MStatus found;
  auto node = app.scene().find(r.shape, &found);
  // The cast gives null both for a missing node and for one of another type; node tells the two
  // apart in the message.
  auto shape = std::dynamic_pointer_cast<MeshShape>(node);
  if (!shape)
    return failure(node ? r.shape + " is not a mesh shape" : found.errorString().asStdString());
  // The filter is optional: with an empty function every mesh shape is accepted.
  if (allowed && !allowed(*shape)) return failure(r.shape + " is not a node of this scene file");
  std::string error;
  auto mesh = r.file.empty() ? inlineMesh(r, error) : fileMesh(r, source, error);
  if (!mesh) return failure(error);
  return setMeshOf(MObject(std::static_pointer_cast<Node>(shape)),
                   std::make_shared<Mesh>(std::move(*mesh)));
}

// Expects -count N, the shape's name, then four arguments for each vertex: its index and x, y, z.
// The shape changes only at the end, so an error halfway through leaves it as it was.
MStatus runMeshNormals(Application& app, const std::vector<SceneArg>& args,
                       const std::function<bool(const Node&)>& allowed) {
  const auto fail = [](const std::string& text) {
    return MStatus(MS::kFailure, MString("polyMeshNormals: " + text));
  };
  std::uint32_t count = 0;
  // The size test comes first so that the reads of args[0] and args[1] after it stay in range.
  if (args.size() < 3 || args[0].kind != SceneArg::Kind::Flag || args[0].text != "count" ||
      !parseNumber(args[1].text, count))
    return fail("give -count N, the mesh shape, then N vertices with their normals");
  const std::string& name = args[2].text;
  MStatus found;
  auto node = app.scene().find(name, &found);
  auto shape = std::dynamic_pointer_cast<MeshShape>(node);
  if (!shape) return fail(node ? name + " is not a mesh shape" : found.errorString().asStdString());
  if (allowed && !allowed(*shape)) return fail(name + " is not a node of this scene file");
  // For 2 vertices there must be 3 + 8 = 11 arguments. The loop below relies on this when it reads
  // three places past each index.
  if (args.size() - 3 != 4ull * count)
    return fail("the normals of " + name + " have " + std::to_string(args.size() - 3) +
                " numbers, " + std::to_string(4ull * count) + " expected");
  const std::shared_ptr<const Mesh> before = shape->geometry() ? shape->geometry()->mesh : nullptr;
  if (!before) return fail(name + " has no mesh");
  // Starts from the present normals, so vertices that are not listed keep theirs. If a vertex is
  // listed twice, the last entry wins.
  std::vector<Vec3f> normals = before->vertexNormals();
  for (std::size_t at = 3; at < args.size(); at += 4) {
    int v = -1;
    float xyz[3];
    bool numbers = parseNumber(args[at].text, v);
    // The finite test is needed because from_chars accepts "inf" and "nan" as valid floats.
    for (int k = 0; k < 3; ++k)
      numbers = numbers && parseNumber(args[at + 1 + k].text, xyz[k]) && std::isfinite(xyz[k]);
    if (!numbers || args[at].kind != SceneArg::Kind::Number)
      return fail("the normals of " + name +
                  " hold something that is not a vertex and three numbers");
    if (v < 0 || v >= before->numVertices()) return fail(name + " has no vertex " + args[at].text);
    normals[std::size_t(v)] = {xyz[0], xyz[1], xyz[2]};
  }
  // The current mesh is shared and const, so the normals are set on a copy that then replaces it.
  auto mesh = std::make_shared<Mesh>(*before);
  mesh->setVertexNormals(normals);
  return setMeshOf(MObject(std::static_pointer_cast<Node>(shape)), std::move(mesh));
}

}  // namespace host
