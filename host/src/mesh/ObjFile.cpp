// OBJ files through tinyobjloader (without triangulation), with a line-by-line check first so a
// broken file is reported with its line and never yields a mesh.
#include "mesh/ObjFile.h"

#include "core/InputFile.h"
#include "core/Progress.h"
#include "core/SafeFileWrite.h"

#include <tiny_obj_loader.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace host {
namespace {

std::string at(std::string_view name, int line, const std::string& what) {
  return std::string(name) + ":" + std::to_string(line) + ": " + what;
}

std::vector<std::string_view> tokens(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
    const std::size_t b = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
    if (i > b) out.push_back(s.substr(b, i - b));
  }
  return out;
}

std::string quoted(std::string_view s) {
  std::string r(1, '\'');
  r.append(s);
  r += '\'';
  return r;
}

// The value of a number token as the mesh keeps it: the float nearest to the text; nothing when
// t is not a number or is beyond single precision. The parser's own reading is not always the
// nearest float, so the mesh takes its numbers from here, and the writer's shortest float texts
// read back exactly.
std::optional<float> number(std::string_view t) {
  const char* const end = t.data() + t.size();
  float f;
  const auto r = std::from_chars(t.data(), end, f);
  if (r.ptr != end) return std::nullopt;
  if (r.ec == std::errc()) return std::isfinite(f) ? std::optional<float>(f) : std::nullopt;
  if (r.ec != std::errc::result_out_of_range) return std::nullopt;
  double d;  // out of float range: too small reads as 0 (or the least float), too large is refused
  const auto rd = std::from_chars(t.data(), end, d);
  if (rd.ec == std::errc() && std::fabs(d) < 1.0) return float(d);
  return std::nullopt;
}

// One index of an f record: non-zero, and within the records seen so far (negative: relative).
// Returns the 1-based absolute index, or 0 when the index is bad.
long long resolvedIndex(std::string_view t, long long count) {
  long long i;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), i);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || i == 0) return 0;
  if (i > 0) return i <= count ? i : 0;
  return -i <= count ? count + i + 1 : 0;
}

bool indexOk(std::string_view t, long long count) { return resolvedIndex(t, count) != 0; }

struct Counts {
  long long v = 0, vt = 0, vn = 0;
  std::vector<float> positions, texcoords;  // x y z per v record, u v per vt record
};

// Checks one record; returns an error text or an empty string.
std::string checkRecord(const std::vector<std::string_view>& tk, Counts& n) {
  const std::string_view key = tk[0];
  if (key == "v" || key == "vt" || key == "vn") {
    const std::size_t need = key == "vt" ? 1 : 3;
    if (tk.size() < need + 1) return quoted(key) + " needs " + std::to_string(need) + " numbers";
    float values[3] = {0, 0, 0};
    for (std::size_t i = 1; i < tk.size(); ++i) {
      const auto x = number(tk[i]);
      if (!x) return quoted(tk[i]) + " is not a finite number";
      if (i <= 3) values[i - 1] = *x;
    }
    if (key == "v") n.positions.insert(n.positions.end(), values, values + 3);
    if (key == "vt") n.texcoords.insert(n.texcoords.end(), values, values + 2);
    (key == "v" ? n.v : key == "vt" ? n.vt : n.vn)++;
    return {};
  }
  if (key != "f") return {};
  if (tk.size() < 4) return "a face needs at least 3 vertices";
  if (tk.size() - 1 > 255) return "faces of more than 255 vertices are not supported";
  long long first = 0, previous = 0;
  for (std::size_t i = 1; i < tk.size(); ++i) {
    const std::string_view t = tk[i];
    const std::size_t s1 = t.find('/');
    const std::string_view vs = t.substr(0, s1);
    const long long v = resolvedIndex(vs, n.v);
    if (v == 0) return "vertex " + quoted(vs) + " does not exist";
    // An edge from a vertex to itself breaks the mesh's edge and neighbour relations.
    if (v == previous || (i + 1 == tk.size() && v == first))
      return "face repeats vertex " + quoted(vs) + " on one edge";
    if (i == 1) first = v;
    previous = v;
    if (s1 == std::string_view::npos) continue;
    const std::string_view rest = t.substr(s1 + 1);
    const std::size_t s2 = rest.find('/');
    const std::string_view ts = rest.substr(0, s2);
    if (!ts.empty() && !indexOk(ts, n.vt))
      return "texture vertex " + quoted(ts) + " does not exist";
    if (s2 == std::string_view::npos) {
      if (ts.empty()) return quoted(t) + " is not a face vertex";
      continue;
    }
    const std::string_view ns = rest.substr(s2 + 1);
    if (!indexOk(ns, n.vn)) return "normal " + quoted(ns) + " does not exist";
  }
  return {};
}

// Progress is reported, and cancelling looked for, once every this many lines.
constexpr int kProgressLines = 1 << 16;

// Calls visit(lineNo, line) for each line of text (without its '\n') until visit returns false.
template <class Visit>
void forEachLine(std::string_view text, Visit visit) {
  int lineNo = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!visit(++lineNo, line)) return;
  }
}

// The line-by-line check; returns an error text or an empty string. `kept` receives the v, vt, vn
// and f records as checked (tokens joined by single spaces, comments dropped), the only ones the
// mesh is built from, and `n` their numbers. Nothing else reaches the parser: it expands a tag record ("t") of a few
// bytes into some 300 KB, so a small file of them could exhaust memory.
std::string checkText(std::string_view text, std::string_view name, std::string& kept, Counts& n,
                      ProgressTask* progress, bool& cancelled) {
  std::string error;
  forEachLine(text, [&](int lineNo, std::string_view line) {
    if (progress && lineNo % kProgressLines == 0 &&
        !progress->report(std::uint64_t(line.data() - text.data()))) {
      error = cancelledText("Reading " + std::string(name));
      cancelled = true;
      return false;
    }
    if (line.find('\0') != std::string_view::npos) {
      error = at(name, lineNo, "not a text file");
      return false;
    }
    line = line.substr(0, line.find('#'));
    if (!line.empty() && line.back() == '\\') {
      error = at(name, lineNo, "line continuations are not supported");
      return false;
    }
    const auto tk = tokens(line);
    if (tk.empty()) return true;
    if (auto e = checkRecord(tk, n); !e.empty()) {
      error = at(name, lineNo, e);
      return false;
    }
    if (tk[0] != "v" && tk[0] != "vt" && tk[0] != "vn" && tk[0] != "f") return true;
    for (const std::string_view t : tk) {
      kept.append(t);
      kept += ' ';
    }
    kept.back() = '\n';
    return true;
  });
  return error;
}

void appendNumber(std::string& out, double d) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, float(d));  // shortest exact float text
  out.append(buf, r.ptr);
}

}  // namespace

ObjReadResult parseObj(std::string_view text, std::string_view name, ProgressTask* progress) {
  ObjReadResult result;
  std::string kept;
  kept.reserve(text.size());
  Counts records;
  // The check is about half of the work; the parse and the mesh build the rest.
  if (progress) progress->setTotal(2 * std::uint64_t(text.size()) + 1);
  if (auto e = checkText(text, name, kept, records, progress, result.cancelled); !e.empty()) {
    result.error = std::move(e);
    return result;
  }
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;
  config.vertex_color = false;
  tinyobj::ObjReader reader;
  if (!reader.ParseFromString(kept, std::string(), config)) {
    result.error = std::string(name) + ": " + reader.Error();
    while (!result.error.empty() && result.error.back() == '\n') result.error.pop_back();
    return result;
  }
  if (progress && !progress->report(std::uint64_t(text.size()) * 3 / 2)) {
    result.error = cancelledText("Reading " + std::string(name));
    result.cancelled = true;
    return result;
  }
  const tinyobj::attrib_t& attrib = reader.GetAttrib();
  if (attrib.vertices.size() != records.positions.size() ||
      attrib.texcoords.size() != records.texcoords.size()) {
    result.error = std::string(name) + ": vertex records could not be read";
    return result;
  }
  std::vector<Vec3f> points(records.positions.size() / 3);
  for (std::size_t i = 0; i < points.size(); ++i)
    points[i] = {records.positions[3 * i], records.positions[3 * i + 1],
                 records.positions[3 * i + 2]};
  std::vector<int> counts, ids, uvIds;
  std::size_t withUV = 0;
  for (const auto& shape : reader.GetShapes()) {
    std::size_t k = 0;
    for (const unsigned char n : shape.mesh.num_face_vertices) {
      counts.push_back(n);
      for (unsigned c = 0; c < n; ++c, ++k) {
        const tinyobj::index_t& idx = shape.mesh.indices.at(k);
        ids.push_back(idx.vertex_index);
        uvIds.push_back(idx.texcoord_index);
        if (idx.texcoord_index >= 0) ++withUV;
      }
    }
    if (k != shape.mesh.indices.size()) {
      result.error = std::string(name) + ": face records could not be read";
      return result;
    }
  }
  std::string error;
  auto mesh = Mesh::create(points, counts, ids, &error);
  if (!mesh) {
    result.error = std::string(name) + ": " + error;
    return result;
  }
  if (withUV == uvIds.size() && withUV > 0) {
    std::vector<float> u(records.texcoords.size() / 2), v(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
      u[i] = records.texcoords[2 * i];
      v[i] = records.texcoords[2 * i + 1];
    }
    if (!mesh->setUVs(std::move(u), std::move(v), std::move(uvIds), &error)) {
      result.error = std::string(name) + ": " + error;
      return result;
    }
  } else if (withUV > 0) {
    result.warnings.push_back(std::string(name) +
                              ": some faces have no texture vertices; UVs dropped");
  }
  result.mesh = std::move(mesh);
  return result;
}

ObjReadResult readObjFile(const std::string& path, ProgressTask* progress) {
  if (std::string problem = host::notARegularFile(path); !problem.empty()) {
    ObjReadResult r;
    r.error = problem;
    return r;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ObjReadResult r;
    r.error = path + ": cannot open the file";
    return r;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    ObjReadResult r;
    r.error = path + ": cannot read the file";
    return r;
  }
  return parseObj(text.str(), path, progress);
}

namespace {

// Whether the writer is to go on; checked every kProgressLines lines of its output.
bool keepWriting(ProgressTask* progress, std::uint64_t line) {
  return !progress || line % kProgressLines != 0 || progress->report(line);
}

// The OBJ text of mesh into out; false when progress asked to stop (out is then incomplete).
bool buildObjText(const Mesh& mesh, std::string& out, ProgressTask* progress) {
  const MeshUVs& uvs = mesh.uvs();
  const bool withUVs = mesh.hasUVs();
  if (progress)
    progress->setTotal(2 * std::uint64_t(mesh.numVertices()) + mesh.numFaces() +
                       (withUVs ? uvs.u.size() : 0));
  std::uint64_t lines = 0;
  out = "# " + std::to_string(mesh.numVertices()) + " vertices, " +
        std::to_string(mesh.numFaces()) + " faces\n";
  out.reserve(std::size_t(mesh.numVertices()) * 80 + std::size_t(mesh.numFaceVertices()) * 24);
  auto line3 = [&](const char* key, const Vec3f& p) {
    out += key;
    for (const float c : {p.x, p.y, p.z}) {
      out += ' ';
      appendNumber(out, c);
    }
    out += '\n';
  };
  for (int v = 0; v < mesh.numVertices(); ++v) {
    if (!keepWriting(progress, ++lines)) return false;
    line3("v", mesh.position(v));
  }
  if (withUVs)
    for (std::size_t i = 0; i < uvs.u.size(); ++i) {
      if (!keepWriting(progress, ++lines)) return false;
      out += "vt ";
      appendNumber(out, uvs.u[i]);
      out += ' ';
      appendNumber(out, uvs.v[i]);
      out += '\n';
    }
  const auto normals = mesh.vertexNormals();
  for (const Vec3f& n : normals) {
    if (!keepWriting(progress, ++lines)) return false;
    line3("vn", n);
  }
  for (int f = 0; f < mesh.numFaces(); ++f) {
    if (!keepWriting(progress, ++lines)) return false;
    out += 'f';
    const auto ids = mesh.faceVertices(f);
    for (std::size_t k = 0; k < ids.size(); ++k) {
      const std::string v = std::to_string(ids[k] + 1);
      out += ' ';
      out += v;
      out += '/';
      if (withUVs) out += std::to_string(mesh.faceVertexUV(f, int(k)) + 1);
      out += '/';
      out += v;
    }
    out += '\n';
  }
  return !progress || progress->report(lines);
}

}  // namespace

std::string objText(const Mesh& mesh) {
  std::string out;
  buildObjText(mesh, out, nullptr);
  return out;
}

bool writeObjFile(const Mesh& mesh, const std::string& path, std::string* error,
                  ProgressTask* progress) {
  std::string text;
  if (!buildObjText(mesh, text, progress)) {
    if (error) *error = cancelledText("Writing " + path);
    return false;
  }
  const std::string_view pieces[] = {text};
  const MStatus written = writeFileSafely(path, pieces);
  if (!written && error) *error = written.errorString().asStdString();
  return bool(written);
}

}  // namespace host
