// Writing OBJ text: ranges of records are formatted on worker threads, each into its own
// buffer, and the buffers are written in order as they are ready, so the bytes are those of a
// single pass and formatting goes on while the file is written.
// Numbers are written by to_chars: the shortest text that reads back as the same float.
#include "mesh/ObjFile.h"

#include "core/ParallelJobs.h"
#include "core/Progress.h"
#include "core/SafeFileWrite.h"

#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace host {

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

  // Hands the header and then every range, in order, to write, each as soon as it is
  // formatted. Helper threads format ranges a window ahead of the writing, so only the ranges in
  // flight are held; this thread formats a range itself when no helper has taken it yet. With a
  // progress task, progress is reported in records as ranges are written. Returns false when
  // write or the task asked to stop.
  bool stream(const ContentWriter& write, ProgressTask* progress) {
    const std::size_t n = ranges_.size();
    const std::size_t window = 4 * std::size_t(jobThreads());
    std::mutex lock;  // guards everything below
    std::condition_variable changed;
    std::vector<char> ready(n, 0);
    std::size_t next = 0;     // the first range no thread has taken
    std::size_t written = 0;  // ranges written
    bool stop = false;
    std::exception_ptr failure;
    // Formats range i, taken by this thread; false (and everyone stops) when that failed.
    auto formatTaken = [&](std::size_t i, std::unique_lock<std::mutex>& held) {
      held.unlock();
      std::exception_ptr e;
      try {
        formatRange(ranges_[i]);
      } catch (...) {
        e = std::current_exception();
      }
      held.lock();
      if (e && !failure) failure = e;
      stop = stop || e;
      ready[i] = !e;
      changed.notify_all();
      return !e;
    };
    auto help = [&] {
      std::unique_lock<std::mutex> held(lock);
      for (;;) {
        changed.wait(held, [&] { return stop || next >= n || next < written + window; });
        if (stop || next >= n) return;
        if (!formatTaken(next++, held)) return;
      }
    };
    std::vector<std::thread> helpers;
    try {
      for (unsigned t = 0; t < jobThreads() && t < n; ++t) helpers.emplace_back(help);
    } catch (const std::system_error&) {
      // No more threads to be had: this one formats what the running ones do not.
    }
    bool ok = write(header_);
    std::uint64_t records = 0;
    for (std::size_t i = 0; ok && i < n; ++i) {
      std::unique_lock<std::mutex> held(lock);
      if (next == i && !stop) formatTaken(next++, held);
      changed.wait(held, [&] { return ready[i] || stop; });
      if (!ready[i]) break;
      held.unlock();
      Range& r = ranges_[i];
      ok = write(std::string_view(r.text.get(), r.size));
      r.text.reset();
      records += r.end - r.begin;
      if (ok && progress) ok = progress->report(records);
      held.lock();
      written = i + 1;
      changed.notify_all();
    }
    {
      const std::lock_guard<std::mutex> held(lock);
      if (written < n) ok = false;
      stop = true;
      changed.notify_all();
    }
    for (std::thread& t : helpers) t.join();
    if (failure) std::rethrow_exception(failure);
    return ok;
  }

  // The records (lines after the header) the text holds.
  std::uint64_t records() const {
    std::uint64_t n = 0;
    for (const Range& r : ranges_) n += r.end - r.begin;
    return n;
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

}  // namespace

std::string objText(const Mesh& mesh) {
  std::string out;
  ObjPieces(mesh).stream(
      [&](std::string_view piece) {
        out.append(piece);
        return true;
      },
      nullptr);
  return out;
}

bool writeObjFile(const Mesh& mesh, const std::string& path, std::string* error,
                  ProgressTask* progress) {
  ObjPieces text(mesh);
  if (progress) progress->setTotal(text.records());
  bool cancelled = false;
  const MStatus written = writeFileSafely(path, [&](const ContentWriter& write) {
    if (text.stream(write, progress)) return true;
    cancelled = progress && progress->cancelled();
    return false;
  });
  if (!written && error)
    *error = cancelled ? cancelledText("Writing " + path) : written.errorString().asStdString();
  return bool(written);
}

}  // namespace host
