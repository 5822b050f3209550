// kelpra-selfcheck OUT.obj: builds a plane with a sphere resting on it as one mesh, checks its
// topology, writes it as OBJ, reads the file back and compares, and prints what it wrote.
#include <cstdio>
#include <string>
#include <vector>

#include "mesh/Mesh.h"
#include "mesh/ObjFile.h"
#include "mesh/Primitives.h"

using namespace host;

namespace {

// Both meshes in one: b's vertex, UV and face ids follow a's.
Mesh combine(const Mesh& a, const Mesh& b, const Vec3f& offsetB) {
  std::vector<Vec3f> points = a.positions();
  for (Vec3f p : b.positions())
    points.push_back({p.x + offsetB.x, p.y + offsetB.y, p.z + offsetB.z});
  std::vector<int> counts, ids, uvIds;
  std::vector<float> u = a.uvs().u, v = a.uvs().v;
  u.insert(u.end(), b.uvs().u.begin(), b.uvs().u.end());
  v.insert(v.end(), b.uvs().v.begin(), b.uvs().v.end());
  // ids and uvIds grow together, one entry for each face corner, so the single counts array
  // describes both.
  for (const Mesh* m : {&a, &b}) {
    // Shifts b's ids past a's. If a has 4 vertices and 6 UVs, a corner of b with vertex 2 and UV 1
    // becomes vertex 6 and UV 7.
    const int vBase = m == &a ? 0 : a.numVertices(), uvBase = m == &a ? 0 : a.numUVs();
    for (int f = 0; f < m->numFaces(); ++f) {
      counts.push_back(m->faceVertexCount(f));
      for (int k = 0; k < m->faceVertexCount(f); ++k) {
        ids.push_back(m->faceVertices(f)[k] + vBase);
        uvIds.push_back(m->faceVertexUV(f, k) + uvBase);
      }
    }
  }
  auto out = Mesh::create(points, counts, ids);
  out->setUVs(std::move(u), std::move(v), std::move(uvIds));
  return std::move(*out);
}

// Prints each error after `what` and returns true when there were none, so callers can stop on a
// false result.
bool report(const std::vector<std::string>& errors, const char* what) {
  for (const auto& e : errors) std::fprintf(stderr, "// Error: %s: %s\n", what, e.c_str());
  return errors.empty();
}

}  // namespace

// Exits with 2 for a wrong argument count, 1 at the first check that fails and 0 when all pass.
// The written file stays on disk even if reading it back fails.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelpra-selfcheck OUT.obj\n");
    return 2;
  }
  const std::string path = argv[1];
  // The sphere's size and its lift along y are both 2; change them together, or it no longer rests
  // on the plane.
  const Mesh mesh =
      combine(makePlane(10.0, 10.0, 20, 20), makeSphere(2.0, 24, 12), {0.0f, 2.0f, 0.0f});
  if (!report(validate(mesh), "the combined mesh")) return 1;

  std::string error;
  if (!writeObjFile(mesh, path, &error)) {
    std::fprintf(stderr, "// Error: %s\n", error.c_str());
    return 1;
  }
  const ObjReadResult back = readObjFile(path);
  if (!back.mesh) {
    std::fprintf(stderr, "// Error: %s\n", back.error.c_str());
    return 1;
  }
  if (!report(validate(*back.mesh), path.c_str())) return 1;
  // Copies the ids into a vector so that the two meshes' lists can be compared by value.
  const auto ids = [](const Mesh& m) {
    const auto s = m.topology().faceVertexIds();
    return std::vector<int>(s.begin(), s.end());
  };
  // The comparison is exact, with no tolerance, so the writer must print coordinates with enough
  // digits to give back the same floats, and both sides must keep the order of points and corners.
  if (back.mesh->positions() != mesh.positions() || ids(*back.mesh) != ids(mesh) ||
      back.mesh->uvs().cornerUVs != mesh.uvs().cornerUVs) {
    std::fprintf(stderr, "// Error: %s does not read back as the mesh written\n", path.c_str());
    return 1;
  }
  const Box3 box = mesh.boundingBox();
  std::printf(
      "Wrote %s: a plane and a sphere in one mesh, %d vertices, %d faces, %d edges, %d UVs\n",
      path.c_str(), mesh.numVertices(), mesh.numFaces(), mesh.numEdges(), mesh.numUVs());
  std::printf("Bounding box (%g, %g, %g) to (%g, %g, %g); read back identical\n", box.min.x,
              box.min.y, box.min.z, box.max.x, box.max.y, box.max.z);
  return 0;
}
