// Fuzzes the OBJ reader with arbitrary text. Whatever it accepts must be a valid mesh, and must
// come back unchanged through the writer and the reader again (same ids, faces and positions).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mesh/Mesh.h"
#include "mesh/ObjFile.h"

namespace {

bool sameMesh(const host::Mesh& a, const host::Mesh& b) {
  if (a.numVertices() != b.numVertices() || a.numFaces() != b.numFaces() ||
      a.hasUVs() != b.hasUVs())
    return false;
  for (int v = 0; v < a.numVertices(); ++v)
    if (!(a.position(v) == b.position(v))) return false;
  for (int f = 0; f < a.numFaces(); ++f) {
    const auto fa = a.faceVertices(f), fb = b.faceVertices(f);
    if (!std::equal(fa.begin(), fa.end(), fb.begin(), fb.end())) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const host::ObjReadResult read = host::parseObj(text, "fuzz.obj");
  if (!read.mesh) {
    if (read.error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (!host::validate(*read.mesh).empty()) std::abort();
  const host::ObjReadResult again = host::parseObj(host::objText(*read.mesh), "written.obj");
  if (!again.mesh || !sameMesh(*read.mesh, *again.mesh)) std::abort();
  return 0;
}
