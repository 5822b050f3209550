// Wavefront OBJ reading and writing that keeps vertex order and ids exactly: vertex i of the
// file is vertex i of the mesh, faces keep their order and n-gons stay n-gons.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mesh/Mesh.h"

namespace host {

class ProgressTask;

struct ObjReadResult {
  std::optional<Mesh> mesh;           // empty when the file is broken
  std::string error;                  // "NAME:LINE: what is wrong" (line when known)
  std::vector<std::string> warnings;  // things dropped on the way (e.g. partial UVs)
  bool cancelled = false;             // the read stopped when progress asked it to
};

// Reads v, vt and f records (f in the forms v, v/vt, v//vn, v/vt/vn, negative ids relative).
// Normals (vn) are checked but not kept: vertex normals are computed from the positions.
// Material libraries are not opened. Large files are read on several threads, with the same
// result. With a progress task, progress is reported on the calling thread (and a cancel request
// honoured, yielding no mesh) every half megabyte or 64k lines.
ObjReadResult readObjFile(const std::string& path, ProgressTask* progress = nullptr);
// The same for OBJ text; name appears in error texts.
ObjReadResult parseObj(std::string_view text, std::string_view name,
                       ProgressTask* progress = nullptr);

// OBJ text of mesh: v, vt (one per UV id), vn (one per vertex: the vertex normals) and f lines.
std::string objText(const Mesh& mesh);
// Writes objText(mesh) to path through a temporary file renamed into place, so a failed write
// leaves an existing file untouched. Returns false and sets *error on failure. With a progress
// task, progress is reported (on the calling thread) each time a range of some 32k lines is
// written, and a cancel request leaves the file as it was and fails. The text is formatted on
// several threads, with the same bytes.
bool writeObjFile(const Mesh& mesh, const std::string& path, std::string* error = nullptr,
                  ProgressTask* progress = nullptr);

}  // namespace host
