// Wavefront OBJ text. The reader makes one pass over the file's bytes, checking each record as
// it collects positions, UVs and faces, so a broken file is reported with its line and never
// yields a mesh. The writer formats ranges of records on worker threads, each into its own
// buffer, and writes the buffers in order: the bytes are those of a single pass.
#include "mesh/ObjFile.h"

#include "core/InputFile.h"
#include "core/Progress.h"
#include "core/SafeFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace host {
namespace {

std::string at(std::string_view name, int line, const std::string& what) {
  return std::string(name) + ":" + std::to_string(line) + ": " + what;
}

std::string quoted(std::string_view s) {
  std::string r(1, '\'');
  r.append(s);
  r += '\'';
  return r;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The tokens of one line, one at a time, as views into it.
class Tokens {
 public:
  explicit Tokens(std::string_view line) : line_(line) {}
  // The next token, or an empty view at the end of the line.
  std::string_view next() {
    while (i_ < line_.size() && isBlank(line_[i_])) ++i_;
    const std::size_t b = i_;
    while (i_ < line_.size() && !isBlank(line_[i_])) ++i_;
    return line_.substr(b, i_ - b);
  }

 private:
  std::string_view line_;
  std::size_t i_ = 0;
};

// The value of a number token as the mesh keeps it: the float nearest to the text; nothing when
// t is not a number or is beyond single precision. The writer's shortest float texts read back
// exactly.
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

// What the records read so far hold.
struct Records {
  std::vector<Vec3f> points;  // one per v record
  std::vector<float> u, v;    // one per vt record
  long long normals = 0;      // vn records (checked, not kept)
  std::vector<int> counts;    // per face
  std::vector<int> ids;       // per corner, 0-based
  std::vector<int> uvIds;     // per corner, -1 where a corner has no texture vertex
  std::size_t withUV = 0;     // corners with a texture vertex
};

// A v, vt or vn record after its key; returns an error text or an empty string.
std::string readVertexRecord(std::string_view key, Tokens tokens, Records& r) {
  const std::size_t need = key == "vt" ? 1 : 3;
  float values[3] = {0, 0, 0};
  std::size_t n = 0;
  std::string_view bad;  // the first token that is not a number
  for (std::string_view t = tokens.next(); !t.empty(); t = tokens.next(), ++n) {
    if (!bad.empty()) continue;
    const auto x = number(t);
    if (!x)
      bad = t;
    else if (n < 3)
      values[n] = *x;
  }
  if (n < need) return quoted(key) + " needs " + std::to_string(need) + " numbers";
  if (!bad.empty()) return quoted(bad) + " is not a finite number";
  if (key == "v") {
    if (r.points.size() >= std::size_t(INT32_MAX)) return "too many vertices";
    r.points.push_back({values[0], values[1], values[2]});
  } else if (key == "vt") {
    r.u.push_back(values[0]);
    r.v.push_back(values[1]);
  } else {
    ++r.normals;
  }
  return {};
}

constexpr std::size_t kMaxFaceVertices = 255;

// An f record after its key; returns an error text or an empty string.
std::string readFace(Tokens tokens, Records& r) {
  std::string_view corners[kMaxFaceVertices + 1];
  std::size_t n = 0;
  for (std::string_view t = tokens.next(); !t.empty(); t = tokens.next(), ++n)
    if (n <= kMaxFaceVertices) corners[n] = t;
  if (n < 3) return "a face needs at least 3 vertices";
  if (n > kMaxFaceVertices) return "faces of more than 255 vertices are not supported";
  const long long vertexCount = (long long)r.points.size();
  const long long uvCount = (long long)r.u.size();
  long long first = 0, previous = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view t = corners[i];
    const std::size_t s1 = t.find('/');
    const std::string_view vs = t.substr(0, s1);
    const long long v = resolvedIndex(vs, vertexCount);
    if (v == 0) return "vertex " + quoted(vs) + " does not exist";
    // An edge from a vertex to itself breaks the mesh's edge and neighbour relations.
    if (v == previous || (i + 1 == n && v == first))
      return "face repeats vertex " + quoted(vs) + " on one edge";
    if (i == 0) first = v;
    previous = v;
    long long uv = 0;
    if (s1 != std::string_view::npos) {
      const std::string_view rest = t.substr(s1 + 1);
      const std::size_t s2 = rest.find('/');
      const std::string_view ts = rest.substr(0, s2);
      if (!ts.empty() && (uv = resolvedIndex(ts, uvCount)) == 0)
        return "texture vertex " + quoted(ts) + " does not exist";
      if (s2 == std::string_view::npos) {
        if (ts.empty()) return quoted(t) + " is not a face vertex";
      } else {
        const std::string_view ns = rest.substr(s2 + 1);
        if (resolvedIndex(ns, r.normals) == 0) return "normal " + quoted(ns) + " does not exist";
      }
    }
    r.ids.push_back(int(v - 1));
    r.uvIds.push_back(int(uv - 1));
    if (uv != 0) ++r.withUV;
  }
  r.counts.push_back(int(n));
  return {};
}

// Progress is reported, and cancelling looked for, once every this many lines.
constexpr int kProgressLines = 1 << 16;

// Reads every line of text into r; returns the first error ("NAME:LINE: what") or an empty
// string. Records other than v, vt, vn and f are skipped unread. Progress is reported in bytes.
std::string readRecords(std::string_view text, std::string_view name, Records& r,
                        ProgressTask* progress, bool& cancelled) {
  int lineNo = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* newline = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    if (!newline) newline = end;
    std::string_view line(p, std::size_t(newline - p));
    p = newline + 1;
    ++lineNo;
    if (progress && lineNo % kProgressLines == 0 &&
        !progress->report(std::uint64_t(line.data() - text.data()))) {
      cancelled = true;
      return cancelledText("Reading " + std::string(name));
    }
    if (std::memchr(line.data(), '\0', line.size())) return at(name, lineNo, "not a text file");
    line = line.substr(0, line.find('#'));
    if (!line.empty() && line.back() == '\\')
      return at(name, lineNo, "line continuations are not supported");
    Tokens tokens(line);
    const std::string_view key = tokens.next();
    std::string error;
    if (key == "v" || key == "vt" || key == "vn")
      error = readVertexRecord(key, tokens, r);
    else if (key == "f")
      error = readFace(tokens, r);
    if (!error.empty()) return at(name, lineNo, error);
  }
  return {};
}

// The whole content of an open file, read in large blocks.
bool readAll(int fd, std::string& out) {
  struct stat st {};
  std::size_t capacity = ::fstat(fd, &st) == 0 && st.st_size > 0 ? std::size_t(st.st_size) : 0;
  out.resize(capacity + 1);  // one byte more shows the end without another read
  std::size_t size = 0;
  for (;;) {
    if (size == out.size()) out.resize(out.size() * 2);  // the file grew while being read
    const ssize_t n = ::read(fd, out.data() + size, out.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    size += std::size_t(n);
  }
  out.resize(size);
  return true;
}

}  // namespace

ObjReadResult parseObj(std::string_view text, std::string_view name, ProgressTask* progress) {
  ObjReadResult result;
  Records records;
  // The pass over the text is most of the work; the mesh build the rest.
  if (progress) progress->setTotal(std::uint64_t(text.size()) / 4 * 5 + 1);
  if (auto e = readRecords(text, name, records, progress, result.cancelled); !e.empty()) {
    result.error = std::move(e);
    return result;
  }
  if (progress && !progress->report(std::uint64_t(text.size()))) {
    result.error = cancelledText("Reading " + std::string(name));
    result.cancelled = true;
    return result;
  }
  std::string error;
  auto mesh = Mesh::create(records.points, records.counts, records.ids, &error);
  if (!mesh) {
    result.error = std::string(name) + ": " + error;
    return result;
  }
  const std::size_t withUV = records.withUV;
  if (withUV == records.uvIds.size() && withUV > 0) {
    if (!mesh->setUVs(std::move(records.u), std::move(records.v), std::move(records.uvIds),
                      &error)) {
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
  ObjReadResult failed;
  if (std::string problem = host::notARegularFile(path); !problem.empty()) {
    failed.error = problem;
    return failed;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failed.error = path + ": cannot open the file";
    return failed;
  }
  std::string text;
  const bool read = readAll(fd, text);
  ::close(fd);
  if (!read) {
    failed.error = path + ": cannot read the file";
    return failed;
  }
  return parseObj(text, path, progress);
}

namespace {

// Room for one number: the shortest float text is at most 15 characters ("-1.17549435e-38"),
// an int at most 11.
constexpr std::size_t kFloatRoom = 24;
constexpr std::size_t kIntRoom = 12;

char* putFloat(char* p, float x) { return std::to_chars(p, p + kFloatRoom, x).ptr; }
char* putInt(char* p, long long i) { return std::to_chars(p, p + kIntRoom, i).ptr; }

char* putVector(char* p, const char* key, std::size_t keyLength, const Vec3f& a) {
  std::memcpy(p, key, keyLength);
  p += keyLength;
  p = putFloat(p, a.x);
  *p++ = ' ';
  p = putFloat(p, a.y);
  *p++ = ' ';
  p = putFloat(p, a.z);
  *p++ = '\n';
  return p;
}

// The OBJ text of a mesh in pieces that, written in order, make the file. Records are formatted
// a range at a time, each range into its own buffer, so ranges can be formatted side by side.
class ObjPieces {
 public:
  explicit ObjPieces(const Mesh& mesh)
      : mesh_(mesh), withUVs_(mesh.hasUVs()), normals_(mesh.vertexNormals()) {
    header_ = "# " + std::to_string(mesh.numVertices()) + " vertices, " +
              std::to_string(mesh.numFaces()) + " faces\n";
    addRanges(Section::Positions, std::size_t(mesh.numVertices()));
    if (withUVs_) addRanges(Section::UVs, mesh.uvs().u.size());
    addRanges(Section::Normals, normals_.size());
    addRanges(Section::Faces, std::size_t(mesh.numFaces()));
  }

  // Formats every range, on up to `threads` threads. With a progress task, the calling thread
  // reports each finished range (in records) and stops everyone when asked to; returns false
  // then.
  bool format(unsigned threads, ProgressTask* progress) {
    std::atomic<std::size_t> next{0};
    std::mutex lock;  // guards failure and finished
    std::exception_ptr failure;
    std::vector<std::uint64_t> finished;  // records done, after each finished range
    std::uint64_t records = 0;
    auto stop = [&] { next = ranges_.size(); };
    auto formatOne = [&](std::size_t i) {
      formatRange(ranges_[i]);
      const std::lock_guard<std::mutex> guard(lock);
      records += ranges_[i].end - ranges_[i].begin;
      finished.push_back(records);
    };
    auto work = [&](bool reporting) {
      try {
        for (std::size_t i = next++; i < ranges_.size(); i = next++) {
          formatOne(i);
          if (reporting) return;
        }
      } catch (...) {
        const std::lock_guard<std::mutex> guard(lock);
        if (!failure) failure = std::current_exception();
        stop();
      }
    };
    // Reports the ranges finished since the last call, one report each.
    std::size_t reported = 0;
    bool cancelled = false;
    auto report = [&] {
      for (;;) {
        std::uint64_t done;
        {
          const std::lock_guard<std::mutex> guard(lock);
          if (reported == finished.size()) return;
          done = finished[reported++];
        }
        if (!cancelled && !progress->report(done)) {
          cancelled = true;
          stop();
        }
      }
    };
    std::vector<std::thread> helpers;
    threads = std::max(1u, std::min<unsigned>(threads, unsigned(ranges_.size())));
    try {
      for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work, false);
    } catch (const std::system_error&) {
      // No more threads to be had: the ones running (this one at least) do the rest.
    }
    if (!progress) {
      work(false);
    } else {
      // One range at a time here, so the reports keep coming while the helpers work.
      while (next < ranges_.size()) {
        work(true);
        report();
      }
    }
    for (std::thread& t : helpers) t.join();
    if (failure) std::rethrow_exception(failure);
    if (progress) report();
    return !cancelled;
  }

  // The records (lines after the header) the text holds.
  std::uint64_t records() const {
    std::uint64_t n = 0;
    for (const Range& r : ranges_) n += r.end - r.begin;
    return n;
  }

  // The pieces in file order (valid while this object lives).
  std::vector<std::string_view> pieces() const {
    std::vector<std::string_view> out{header_};
    for (const Range& r : ranges_) out.emplace_back(r.text.get(), r.size);
    return out;
  }

 private:
  enum class Section { Positions, UVs, Normals, Faces };
  struct Range {
    Section section;
    std::size_t begin, end;
    std::unique_ptr<char[]> text;
    std::size_t size = 0;
  };
  static constexpr std::size_t kRecordsPerRange = 1 << 15;

  void addRanges(Section section, std::size_t count) {
    for (std::size_t b = 0; b < count; b += kRecordsPerRange)
      ranges_.push_back({section, b, std::min(count, b + kRecordsPerRange), nullptr});
  }

  // The most bytes a range's records can take.
  std::size_t room(const Range& r) const {
    const std::size_t n = r.end - r.begin;
    switch (r.section) {
      case Section::UVs: return n * (4 + 2 * kFloatRoom);
      case Section::Positions:
      case Section::Normals: return n * (5 + 3 * kFloatRoom);
      case Section::Faces: {
        const auto offsets = mesh_.topology().faceOffsets();
        const std::size_t corners = std::size_t(offsets[r.end] - offsets[r.begin]);
        return n * 2 + corners * (3 + 3 * kIntRoom);
      }
    }
    return 0;
  }

  void formatRange(Range& r) const {
    r.text = std::make_unique_for_overwrite<char[]>(room(r));
    char* const start = r.text.get();
    char* p = start;
    switch (r.section) {
      case Section::Positions: {
        const Mesh::PointStore& points = mesh_.positionStore();
        for (std::size_t i = r.begin; i < r.end; ++i) p = putVector(p, "v ", 2, points[i]);
        break;
      }
      case Section::UVs: {
        const MeshUVs& uvs = mesh_.uvs();
        for (std::size_t i = r.begin; i < r.end; ++i) {
          std::memcpy(p, "vt ", 3);
          p = putFloat(p + 3, uvs.u[i]);
          *p++ = ' ';
          p = putFloat(p, uvs.v[i]);
          *p++ = '\n';
        }
        break;
      }
      case Section::Normals:
        for (std::size_t i = r.begin; i < r.end; ++i) p = putVector(p, "vn ", 3, normals_[i]);
        break;
      case Section::Faces: {
        const MeshTopology& topology = mesh_.topology();
        const auto offsets = topology.faceOffsets();
        const auto ids = topology.faceVertexIds();
        const std::vector<int>& corners = mesh_.uvs().cornerUVs;
        for (std::size_t f = r.begin; f < r.end; ++f) {
          *p++ = 'f';
          for (int c = offsets[f]; c < offsets[f + 1]; ++c) {
            *p++ = ' ';
            char* const vertex = p;
            p = putInt(p, ids[c] + 1LL);
            const std::size_t vertexLength = std::size_t(p - vertex);
            *p++ = '/';
            if (withUVs_) p = putInt(p, corners[c] + 1LL);
            *p++ = '/';
            std::memmove(p, vertex, vertexLength);  // the normal has the vertex's id
            p += vertexLength;
          }
          *p++ = '\n';
        }
        break;
      }
    }
    r.size = std::size_t(p - start);
  }

  const Mesh& mesh_;
  const bool withUVs_;
  const std::vector<Vec3f> normals_;
  std::string header_;
  std::vector<Range> ranges_;
};

unsigned formatThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

}  // namespace

std::string objText(const Mesh& mesh) {
  ObjPieces text(mesh);
  text.format(formatThreads(), nullptr);
  std::string out;
  const auto pieces = text.pieces();
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  out.reserve(size);
  for (const std::string_view piece : pieces) out.append(piece);
  return out;
}

bool writeObjFile(const Mesh& mesh, const std::string& path, std::string* error,
                  ProgressTask* progress) {
  ObjPieces text(mesh);
  if (progress) progress->setTotal(text.records());
  if (!text.format(formatThreads(), progress)) {
    if (error) *error = cancelledText("Writing " + path);
    return false;
  }
  const auto pieces = text.pieces();
  const MStatus written = writeFileSafely(path, pieces);
  if (!written && error) *error = written.errorString().asStdString();
  return bool(written);
}

}  // namespace host
