// Fuzzes the KPRorAred deformer's id table: any table (any length, any ids, negative and past
// the parent's vertices among them), set through MEL as a scene script would, must either put
// each child vertex on the parent vertex it names or leave the child where its input is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include "FuzzSandbox.h"
#include "links/KPRorAred.h"

namespace {

MPointArray pointsOf(const char* shape) {
  MSelectionList list;
  MDagPath path;
  MPointArray points;
  if (!list.add(shape) || !list.getDagPath(0, path)) std::abort();
  MFnMesh(path).getPoints(points, MSpace::kObject);
  return points;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<host::Application> app = [] {
    auto a = fuzz::sandboxApplication();
    if (!a->nodeTypes().registerPluginType("KPRorAred", KPRorAred::id, KPRorAred::creator,
                                           KPRorAred::initialize, MPxNode::kDeformerNode))
      std::abort();
    const auto made = a->execute(
        "polyPlane -sx 2 -sy 1 -n parent; polyPlane -sx 1 -sy 1 -w 0.5 -h 0.5 -n child;"
        "move -r 0 1 0 child; createNode transform -n idTable;"
        "addAttr -ln ids -dt Int32Array idTable; deformer -type KPRorAred -n follow child;"
        "connectAttr parentShape.outMesh follow.parentGeometryIn;"
        "connectAttr idTable.ids follow.mvi[0];");
    if (!made.ok) std::abort();
    return a;
  }();
  static const MPointArray parent = pointsOf("parentShape");
  static const MPointArray input = [] {
    app->execute("setAttr -type Int32Array idTable.ids 0;");
    return pointsOf("childShape");
  }();

  std::vector<int> ids(std::min<std::size_t>(size / 4, 16));
  if (!ids.empty()) std::memcpy(ids.data(), data, ids.size() * 4);
  std::string text = "setAttr -type Int32Array idTable.ids " + std::to_string(ids.size());
  for (int id : ids) text += " " + std::to_string(id);
  if (!app->execute(text).ok) std::abort();

  const MPointArray child = pointsOf("childShape");
  if (child.length() != input.length()) std::abort();
  bool fits = ids.size() == child.length();
  for (int id : ids) fits = fits && id >= 0 && unsigned(id) < parent.length();
  for (unsigned i = 0; i < child.length(); ++i)
    if (!(child[i] == (fits ? parent[unsigned(ids[i])] : input[i]))) std::abort();
  return 0;
}
