// Fuzzes the scene file readers. As text, whatever the statement reader accepts must come back
// the same when written out again with names and strings quoted (so no value can leave its
// literal); as a mesh block, the reader must refuse or return a valid mesh of the stated counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "mesh/Mesh.h"
#include "scene/MeshBlock.h"
#include "scene/SceneStatements.h"

namespace {

std::string writtenAgain(const std::vector<host::SceneStatement>& statements) {
  std::string text;
  for (const auto& s : statements) {
    text += s.command;
    for (const auto& a : s.args) {
      text += ' ';
      switch (a.kind) {
        case host::SceneArg::Kind::Flag: text += "-" + a.text; break;
        case host::SceneArg::Kind::String: text += host::melQuoted(a.text); break;
        default: text += a.text;
      }
    }
    text += ";\n";
  }
  return text;
}

bool same(const std::vector<host::SceneStatement>& a, const std::vector<host::SceneStatement>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].command != b[i].command || a[i].args.size() != b[i].args.size()) return false;
    for (std::size_t k = 0; k < a[i].args.size(); ++k)
      if (a[i].args[k].kind != b[i].args[k].kind || a[i].args[k].text != b[i].args[k].text)
        return false;
  }
  return true;
}

void statements(std::string_view text) {
  std::string error;
  auto read = host::readSceneStatements(text, &error);
  if (!read) {
    if (error.rfind("line ", 0) != 0) std::abort();  // a refusal names its line
    return;
  }
  auto again = host::readSceneStatements(writtenAgain(*read), &error);
  if (!again || !same(*read, *again)) std::abort();
}

void meshBlock(std::string_view bytes) {
  if (bytes.size() < 16) return;
  host::MeshBlockCounts counts;
  std::memcpy(&counts.vertices, bytes.data(), 4);
  std::memcpy(&counts.faces, bytes.data() + 4, 4);
  std::memcpy(&counts.faceVertices, bytes.data() + 8, 4);
  std::memcpy(&counts.uvs, bytes.data() + 12, 4);
  std::string error;
  auto mesh = host::readMeshBlock(bytes.substr(16), counts, &error);
  if (!mesh) {
    if (error.empty()) std::abort();
    return;
  }
  if (mesh->numVertices() != int(counts.vertices) || !host::validate(*mesh).empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1)
    meshBlock(rest);
  else
    statements(rest);
  return 0;
}
