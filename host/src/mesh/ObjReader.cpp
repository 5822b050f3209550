// Reading OBJ text. The line-by-line reader checks each record as it collects positions, UVs and
// faces, so a broken file is reported with its line and never yields a mesh. A large file is
// first read in pieces on worker threads; only when no piece finds anything wrong does that
// reading stand, otherwise the line-by-line reader has the final word.
#include "mesh/ObjFile.h"

#include "core/InputFile.h"
#include "core/ParallelJobs.h"
#include "core/Progress.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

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
// string. Records other than v, vt, vn and f are skipped unread. Progress is reported in bytes,
// never less than `reported` (what an earlier reading reported).
std::string readRecords(std::string_view text, std::string_view name, Records& r,
                        ProgressTask* progress, std::uint64_t reported, bool& cancelled) {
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
        !progress->report(std::max(reported, std::uint64_t(line.data() - text.data())))) {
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

// Reads exactly size bytes at offset; false on an error or an early end.
bool readAt(int fd, char* out, std::size_t size, std::size_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, out, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= std::size_t(n);
    offset += std::size_t(n);
  }
  return true;
}

// A file's bytes in memory. A large file is read by several threads at once into anonymous
// pages (huge pages where the system offers them, so filling them costs few page faults); a
// small one, or one that changes size while being read, into a string in one go.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() { unmap(); }

  bool read(int fd) {
    struct stat st {};
    const std::size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? std::size_t(st.st_size) : 0;
    if (size >= kLargeFile && readLarge(fd, size)) return true;
    unmap();
    return readAll(fd, small_);  // pread leaves the file offset at the start
  }

  std::string_view text() const {
    return map_ ? std::string_view(map_, size_) : std::string_view(small_);
  }

 private:
  static constexpr std::size_t kLargeFile = std::size_t(4) << 20;

  bool readLarge(int fd, std::size_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    map_ = static_cast<char*>(p);
    size_ = size;
    ::madvise(p, size, MADV_HUGEPAGE);  // only a hint
    const std::size_t slices = jobThreads();
    std::vector<char> whole(slices, 0);
    runJobs(
        slices,
        [&](std::size_t i) {
          const std::size_t begin = size * i / slices, end = size * (i + 1) / slices;
          whole[i] = readAt(fd, map_ + begin, end - begin, begin);
        },
        nullptr, [](std::size_t) { return 0; });
    char more;
    return std::find(whole.begin(), whole.end(), 0) == whole.end() &&
           ::pread(fd, &more, 1, off_t(size)) == 0;
  }

  void unmap() {
    if (map_) ::munmap(map_, size_);
    map_ = nullptr;
    size_ = 0;
  }

  char* map_ = nullptr;
  std::size_t size_ = 0;
  std::string small_;
};

// Text is read in pieces of about this size (each reported as it is done, so progress keeps
// coming), when there are at least four of them.
constexpr std::size_t kPieceBytes = std::size_t(1) << 19;

// The index an index token spells (non-zero and within int), or 0.
int writtenIndex(std::string_view t) {
  long long i;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), i);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || i == 0) return 0;
  return i > INT32_MAX || i < -INT32_MAX ? 0 : int(i);
}

// resolvedIndex for an index as written.
long long resolved(int i, long long count) {
  if (i > 0) return i <= count ? i : 0;
  return -(long long)i <= count ? count + i + 1 : 0;
}

// One piece of the text (whole lines), read on its own: its v, vt and vn records, and its faces
// with their indices as written, since relative and absolute ids can only be checked once the
// records before the piece are counted.
struct Piece {
  std::string_view text;
  Records own;                // points, u, v and normals of this piece
  std::vector<int> before;    // per face: v, vt and vn records of this piece before it
  std::vector<int> written;   // per corner: vertex, texture vertex and normal id (0: none)
  long long cornerCount = 0;  // corners of the faces (written.size() / 3)
  // Where the piece's records go in the whole (records of the pieces before it).
  long long firstPoint = 0, firstUV = 0, firstNormal = 0, firstFace = 0, firstCorner = 0;
  std::size_t withUV = 0;
};

// An f record as written into piece; false when anything in it is wrong.
bool readWrittenFace(Tokens tokens, Piece& piece) {
  std::string_view corners[kMaxFaceVertices + 1];
  std::size_t n = 0;
  for (std::string_view t = tokens.next(); !t.empty(); t = tokens.next(), ++n)
    if (n <= kMaxFaceVertices) corners[n] = t;
  if (n < 3 || n > kMaxFaceVertices) return false;
  const Records& own = piece.own;
  if (own.points.size() >= std::size_t(INT32_MAX) || own.u.size() >= std::size_t(INT32_MAX) ||
      own.normals >= INT32_MAX)
    return false;
  piece.before.insert(piece.before.end(),
                      {int(own.points.size()), int(own.u.size()), int(own.normals)});
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view t = corners[i];
    const std::size_t s1 = t.find('/');
    const int v = writtenIndex(t.substr(0, s1));
    int uv = 0, normal = 0;
    if (v == 0) return false;
    if (s1 != std::string_view::npos) {
      const std::string_view rest = t.substr(s1 + 1);
      const std::size_t s2 = rest.find('/');
      const std::string_view ts = rest.substr(0, s2);
      if (!ts.empty() && (uv = writtenIndex(ts)) == 0) return false;
      if (s2 == std::string_view::npos) {
        if (ts.empty()) return false;
      } else if ((normal = writtenIndex(rest.substr(s2 + 1))) == 0) {
        return false;
      }
    }
    piece.written.insert(piece.written.end(), {v, uv, normal});
  }
  piece.own.counts.push_back(int(n));
  piece.cornerCount += (long long)n;
  return true;
}

// Reads a piece's lines; false when any of them is wrong or needs a closer look.
bool readPiece(Piece& piece) {
  const char* p = piece.text.data();
  const char* const end = p + piece.text.size();
  while (p < end) {
    const char* newline = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    if (!newline) newline = end;
    std::string_view line(p, std::size_t(newline - p));
    p = newline + 1;
    if (std::memchr(line.data(), '\0', line.size())) return false;
    line = line.substr(0, line.find('#'));
    if (!line.empty() && line.back() == '\\') return false;
    Tokens tokens(line);
    const std::string_view key = tokens.next();
    if (key == "v" || key == "vt" || key == "vn") {
      if (!readVertexRecord(key, tokens, piece.own).empty()) return false;
    } else if (key == "f" && !readWrittenFace(tokens, piece)) {
      return false;
    }
  }
  return true;
}

// Checks a piece's faces against the records before each, and writes its records into r at
// the piece's place; false when a face refers to a record that does not exist or repeats a
// vertex on an edge.
bool placePiece(Piece& piece, Records& r) {
  const Records& own = piece.own;
  std::copy(own.points.begin(), own.points.end(), r.points.begin() + piece.firstPoint);
  std::copy(own.u.begin(), own.u.end(), r.u.begin() + piece.firstUV);
  std::copy(own.v.begin(), own.v.end(), r.v.begin() + piece.firstUV);
  std::copy(own.counts.begin(), own.counts.end(), r.counts.begin() + piece.firstFace);
  const int* written = piece.written.data();
  std::size_t corner = std::size_t(piece.firstCorner);
  for (std::size_t f = 0; f < own.counts.size(); ++f) {
    const long long vertices = piece.firstPoint + piece.before[3 * f];
    const long long uvs = piece.firstUV + piece.before[3 * f + 1];
    const long long normals = piece.firstNormal + piece.before[3 * f + 2];
    const int n = own.counts[f];
    long long first = 0, previous = 0;
    for (int i = 0; i < n; ++i, written += 3, ++corner) {
      const long long v = resolved(written[0], vertices);
      if (v == 0 || v == previous || (i + 1 == n && v == first)) return false;
      if (i == 0) first = v;
      previous = v;
      const long long uv = written[1] == 0 ? 0 : resolved(written[1], uvs);
      if (written[1] != 0 && uv == 0) return false;
      if (written[2] != 0 && resolved(written[2], normals) == 0) return false;
      r.ids[corner] = int(v - 1);
      r.uvIds[corner] = int(uv - 1);
      if (uv != 0) ++piece.withUV;
    }
  }
  return true;
}

enum class PieceReading { Read, Declined, Cancelled };

// Reads text in pieces on worker threads into r. Declined (r then unusable) when anything in
// the text is wrong or unusual, for the line-by-line reader to judge; progress is reported in
// bytes.
PieceReading readInPieces(std::string_view text, Records& r, ProgressTask* progress) {
  std::vector<Piece> pieces;
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = std::min(text.size(), begin + kPieceBytes);
    const std::size_t newline = text.find('\n', end);
    end = newline == std::string_view::npos ? text.size() : newline + 1;
    pieces.emplace_back().text = text.substr(begin, end - begin);
    begin = end;
  }
  std::vector<char> sound(pieces.size(), 0);
  if (!runJobs(
          pieces.size(), [&](std::size_t i) { sound[i] = readPiece(pieces[i]); }, progress,
          [&](std::size_t i) { return pieces[i].text.size(); }))
    return PieceReading::Cancelled;
  if (std::find(sound.begin(), sound.end(), 0) != sound.end()) return PieceReading::Declined;
  long long points = 0, uvs = 0, normals = 0, faces = 0, corners = 0;
  for (Piece& piece : pieces) {
    piece.firstPoint = points;
    piece.firstUV = uvs;
    piece.firstNormal = normals;
    piece.firstFace = faces;
    piece.firstCorner = corners;
    points += (long long)piece.own.points.size();
    uvs += (long long)piece.own.u.size();
    normals += piece.own.normals;
    faces += (long long)piece.own.counts.size();
    corners += piece.cornerCount;
  }
  if (points >= INT32_MAX || uvs >= INT32_MAX || corners >= INT32_MAX)
    return PieceReading::Declined;
  r.points.resize(std::size_t(points));
  r.u.resize(std::size_t(uvs));
  r.v.resize(std::size_t(uvs));
  r.normals = normals;
  r.counts.resize(std::size_t(faces));
  r.ids.resize(std::size_t(corners));
  r.uvIds.resize(std::size_t(corners));
  runJobs(
      pieces.size(), [&](std::size_t i) { sound[i] = placePiece(pieces[i], r); }, nullptr,
      [](std::size_t) { return 0; });
  if (std::find(sound.begin(), sound.end(), 0) != sound.end()) return PieceReading::Declined;
  r.withUV = 0;
  for (const Piece& piece : pieces) r.withUV += piece.withUV;
  return PieceReading::Read;
}

}  // namespace

ObjReadResult parseObj(std::string_view text, std::string_view name, ProgressTask* progress) {
  ObjReadResult result;
  Records records;
  // The pass over the text is most of the work; the mesh build the rest.
  if (progress) progress->setTotal(std::uint64_t(text.size()) / 4 * 5 + 1);
  const bool large = text.size() >= 4 * kPieceBytes;
  const PieceReading inPieces =
      large ? readInPieces(text, records, progress) : PieceReading::Declined;
  if (inPieces == PieceReading::Cancelled) {
    result.error = cancelledText("Reading " + std::string(name));
    result.cancelled = true;
    return result;
  }
  if (inPieces == PieceReading::Declined) {
    records = Records();
    const std::uint64_t reported = large ? text.size() : 0;  // the pieces were all read
    if (auto e = readRecords(text, name, records, progress, reported, result.cancelled);
        !e.empty()) {
      result.error = std::move(e);
      return result;
    }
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
  FileBytes bytes;
  const bool read = bytes.read(fd);
  ::close(fd);
  if (!read) {
    failed.error = path + ": cannot read the file";
    return failed;
  }
  return parseObj(bytes.text(), path, progress);
}

}  // namespace host
