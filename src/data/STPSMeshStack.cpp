// The mesh cache: adding and finding records by sculpt identifier, removal, publishing to MEL,
// picking under the cursor, and the stack-wide history steps.
#include "data/STPSMeshStack.h"

#include <maya/MFnData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <maya/MSelectionMask.h>

#include "util/VTMelString.h"
#include "util/VTProgress.h"

namespace {

// A picked or named transform stands for its shape.
void extendToShapeIfAny(MDagPath& path) {
  // A transform with no shape below it leaves the path as it is, so callers get back either a
  // shape or the path they passed in.
  unsigned shapes = 0;
  if (path.numberOfShapesDirectlyBelow(shapes) && shapes > 0) path.extendToShape();
}

}  // namespace

MStatus STPSMeshStack::getGUIDFromMString(const MString& text, unsigned char (&guid)[16]) {
  return STPSMeshData::getGUIDFromMString(text, guid);
}

MStatus STPSMeshStack::gatherMeshInfo(STPSMeshData& record) {
  MStatus status;
  // Attaching the function set serves only as a test that the path is a mesh. It comes before any
  // step that writes to the record, which is what leaves the record untouched on failure.
  MFnMesh fnMesh(record.dagPath, &status);
  if (!status) return status;
  // A mesh of millions of vertices takes a while to gather; the gathering cannot be stopped.
  VTProgress progress("Gathering " + record.dagPath.partialPathName() + " for sculpting", false);
  progress.phase("Reading the points", 2);
  record.updateMeshData();
  progress.phase("Finding the neighbours of each vertex", 2);
  progress.step(1);
  // updateMeshData() keeps the neighbour lists while the vertex count stays the same, so they are
  // rebuilt here in every case: a mesh can get different edges without gaining or losing a vertex.
  record.getVertexIteratorInfo(record.dagPath);
  progress.step(2);
  return MStatus::kSuccess;
}

// A mesh is recognised by the identifier stamped on its node, not by its path, so a renamed or
// reparented mesh finds its old record again. That early return keeps the record's history and
// takes no new snapshot; the rest of the method runs only for a mesh the cache does not know.
int STPSMeshStack::add(const MDagPath& path) {
  MFnDependencyNode node(path.node());
  const bool hasAttr = node.hasAttribute(kSculptIDAttr);
  if (hasAttr) {
    const MString text = node.findPlug(kSculptIDAttr, true).asString();
    VTGuid guid = {};
    unsigned index = 0;
    // The order matters: `guid` is looked up only once the text has parsed, and `index` is used
    // only when the lookup succeeded.
    if (getGUIDFromMString(text, guid) && sculptIDInStack(guid, index)) {
      currentIndex = int32_t(index);
      // Only a different vertex count triggers a new gathering here; points that merely moved on
      // the host leave the record as it stands.
      if (meshes[index].surfaceHasChanged()) updateMeshInStack(currentIndex);
      refreshGlobalSculptList();
      return currentIndex;
    }
  }

  // The constructor already gives the record its fresh random identifier; the code below only
  // writes it to the node.
  STPSMeshData record;
  record.dagPath = path;
  gatherMeshInfo(record);

  if (!hasAttr) {
    MFnTypedAttribute typed;
    MObject attr =
        typed.create(kSculptIDAttr, kSculptIDShortAttr, MFnData::kString, MObject::kNullObj);
    typed.setReadable(true);
    typed.setWritable(true);
    // Storable attributes are saved with the scene, so a mesh can arrive here already stamped
    // although this cache has never seen it.
    typed.setStorable(true);
    typed.setHidden(true);
    node.addAttribute(attr);
  }
  // An identifier the cache does not know (an earlier scene, a copy of such a mesh) is replaced.
  node.findPlug(kSculptIDAttr, true).setValue(VTGuidToText(record.sculptID));

  // Taken after gathering, so the snapshot holds the mask as gathered, and before the move below,
  // which empties `record`.
  record.history.pushMeshHistory(record.dagPath, record.maskBits, record.maskWeights);
  meshes.push_back(std::move(record));
  // The new record is last: with two records cached already, it lands at place 2 and currentIndex
  // becomes 2.
  currentIndex = int32_t(meshes.size()) - 1;
  refreshGlobalSculptList();
  return currentIndex;
}

STPSMeshData* STPSMeshStack::getCurrentPtr() {
  if (meshes.empty()) return nullptr;
  // currentIndex is a public member that any code can set, so its range is checked on each call.
  if (currentIndex < 0 || std::size_t(currentIndex) >= meshes.size()) return nullptr;
  STPSMeshData& record = meshes[std::size_t(currentIndex)];
  // Existence is tested first because the vertex count comparison below needs a host mesh to ask.
  if (!record.surfaceExists()) return nullptr;
  if (record.surfaceHasChanged()) gatherMeshInfo(record);
  return &record;
}

STPSMeshData* STPSMeshStack::getMeshUnderCursor(STPos<short>& pos, MStatus* status) {
  MGlobal::setObjectSelectionMask(MSelectionMask(MSelectionMask::kSelectMeshes));
  const MStatus picked = MGlobal::selectFromScreen(pos.x, pos.y, MGlobal::kReplaceList,
                                                   MGlobal::kWireframeSelectMethod);
  MSelectionList list;
  // When the pick itself failed the active list is still the user's: it was not picked.
  if (picked) MGlobal::getActiveSelectionList(list);
  // `list` was filled beforehand and is separate from the host's selection, so the picked item
  // survives this clearing.
  MGlobal::clearSelectionList();
  if (list.length() == 0) return nullptr;

  MDagPath path;
  list.getDagPath(0, path);
  extendToShapeIfAny(path);
  MFnDependencyNode node(path.node());
  if (!node.hasAttribute(kSculptIDAttr)) {
    if (status) *status = MStatus::kFailure;
    return nullptr;
  }
  const MString text = node.findPlug(kSculptIDAttr, true).asString();
  if (text.length() >= 2) {
    VTGuid guid = {};
    getGUIDFromMString(text, guid);
    if (!setIndexToMesh(guid)) {
      if (status) *status = MStatus::kFailure;
      return nullptr;
    }
  }
  // getCurrentPtr() can still return null after this success, so the pointer is what a caller has
  // to test.
  if (status) *status = MStatus::kSuccess;
  return getCurrentPtr();
}

bool STPSMeshStack::sculptIDInStack(const VTGuid& guid, unsigned& index) const {
  // A miss also leaves 0, which is a valid place too; only the return value tells the two apart.
  index = 0;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    if (VTGuidEqual(meshes[i].sculptID, guid)) {
      index = unsigned(i);
      return true;
    }
  }
  return false;
}

MStatus STPSMeshStack::setIndexToMesh(const unsigned char (&guid)[16]) {
  if (!meshes.empty() && currentIndex >= 0 && std::size_t(currentIndex) < meshes.size() &&
      VTGuidEqual(meshes[std::size_t(currentIndex)].sculptID, guid))
    return MStatus::kSuccess;
  // The search has no early exit, so if two records shared an identifier the last would become
  // current, while sculptIDInStack() reports the first. A miss leaves currentIndex alone.
  bool found = false;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    if (VTGuidEqual(meshes[i].sculptID, guid)) {
      currentIndex = int32_t(i);
      found = true;
    }
  }
  return found ? MStatus(MStatus::kSuccess) : MStatus(MStatus::kNotFound);
}

// The current record is tried first, so when several records share the path it wins over earlier
// ones. `index` is written only on success.
MStatus STPSMeshStack::getIndexToMesh(const MDagPath& path, int& index) const {
  if (!meshes.empty() && currentIndex >= 0 && std::size_t(currentIndex) < meshes.size() &&
      meshes[std::size_t(currentIndex)].dagPath == path) {
    index = currentIndex;
    return MStatus::kSuccess;
  }
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    if (meshes[i].dagPath == path) {
      index = int(i);
      return MStatus::kSuccess;
    }
  }
  return MStatus::kNotFound;
}

int STPSMeshStack::count(const MDagPath& path) const {
  int n = 0;
  for (const auto& record : meshes)
    if (record.dagPath == path) ++n;
  return n;
}

bool STPSMeshStack::surfacesExist() const {
  for (const auto& record : meshes)
    if (record.surfaceExists()) return true;
  return false;
}

MStatus STPSMeshStack::updateMeshInStack(int index) {
  if (index >= 0 && std::size_t(index) < meshes.size() &&
      meshes[std::size_t(index)].surfaceExists())
    return gatherMeshInfo(meshes[std::size_t(index)]);
  return MStatus::kFailure;
}

void STPSMeshStack::updateMeshStack() {
  for (auto& record : meshes)
    if (record.surfaceExists()) gatherMeshInfo(record);
  // The published lists hold path names and depend on which meshes still exist, and both can have
  // changed since the last refresh.
  refreshGlobalSculptList();
}

MStatus STPSMeshStack::refreshSurfaces() {
  if (meshes.empty()) return MStatus::kNotImplemented;
  for (auto& record : meshes) record.refreshSurface();
  return MStatus::kSuccess;
}

// The order of the two tests covers the empty cache: `last` is then -1, the first test can pull
// the index down to -1, and the second lifts it to 0. With three records an index of 5 becomes 2.
void STPSMeshStack::clampCurrentIndex() {
  const int32_t last = int32_t(meshes.size()) - 1;
  if (currentIndex > last) currentIndex = last;
  if (currentIndex < 0) currentIndex = 0;
}

MStatus STPSMeshStack::remove(const MDagPath& path) {
  if (meshes.size() == 1 && meshes.front().dagPath == path) {
    clear();
    refreshGlobalSculptList();
    return MStatus::kSuccess;
  }
  if (meshes.empty()) {
    refreshGlobalSculptList();
    return MStatus::kNotFound;
  }
  bool removed = false;
  // The record that moves into a freed position is not looked at: only the first of two
  // neighbouring records of the path goes.
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    if (meshes[i].dagPath == path) {
      meshes.erase(meshes.begin() + std::ptrdiff_t(i));
      clampCurrentIndex();
      removed = true;
    }
  }
  refreshGlobalSculptList();
  return removed ? MStatus(MStatus::kSuccess) : MStatus(MStatus::kNotFound);
}

// Two passes, so a partial name match anywhere in the cache beats a full name match in an earlier
// record.
int STPSMeshStack::findByName(const MString& name) const {
  for (std::size_t i = 0; i < meshes.size(); ++i)
    if (meshes[i].dagPath.partialPathName() == name) return int(i);
  for (std::size_t i = 0; i < meshes.size(); ++i)
    if (meshes[i].dagPath.fullPathName() == name) return int(i);
  return -1;
}

MStatus STPSMeshStack::remove(const MString& name) {
  const int at = findByName(name);
  if (at < 0) return MStatus::kNotFound;
  meshes.erase(meshes.begin() + at);
  if (currentIndex == at) --currentIndex;
  clampCurrentIndex();
  refreshGlobalSculptList();
  return MStatus::kSuccess;
}

MStatus STPSMeshStack::rename(const MString& oldName, const MString& newName) {
  const int at = findByName(oldName);
  if (at < 0) return MStatus::kNotFound;
  // A copy, not a reference: remove() erases the record that holds the original.
  const MDagPath oldPath = meshes[std::size_t(at)].dagPath;
  remove(oldPath);

  MSelectionList list;
  MDagPath newPath;
  // A name that resolves to no DAG path adds nothing.
  if (MGlobal::getSelectionListByName(newName, list) && list.length() > 0 &&
      list.getDagPath(0, newPath)) {
    extendToShapeIfAny(newPath);
    // Once the old record is gone, add() no longer knows its identifier, so even the same mesh is
    // gathered anew with a new identifier and a new history.
    add(newPath);
  }
  refreshGlobalSculptList();
  return MStatus::kSuccess;
}

void STPSMeshStack::clear() {
  meshes.clear();
  currentIndex = 0;
  refreshGlobalSculptList();
}

// The text declares and clears each array before filling it, so entries of a longer earlier list
// cannot linger.
MString STPSMeshStack::globalSculptListCommand() const {
  MString text(
      "global string $gKPSculptMeshes[]; clear($gKPSculptMeshes); "
      "global string $gKPAllCachedMeshes[]; clear($gKPAllCachedMeshes); "
      "global string $gKPAllCachedGUIDs[]; clear($gKPAllCachedGUIDs); ");
  int existing = 0;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const STPSMeshData& record = meshes[i];
    // Names are quoted as MEL literals so no character of a name can change the command.
    const MString name = VTMelQuote(record.dagPath.fullPathName());
    text += "$gKPAllCachedMeshes[";
    // The cast selects MString's unsigned overload; a plain size_t would be ambiguous among its
    // numeric ones.
    text += unsigned(i);
    text += "] = " + name + "; ";
    text += "$gKPAllCachedGUIDs[";
    text += unsigned(i);
    text += "] = " + VTMelQuote(VTGuidToText(record.sculptID)) + "; ";
    if (record.surfaceExists()) {
      text += "$gKPSculptMeshes[";
      // This array has its own counter to stay free of gaps. With three records whose middle mesh
      // is gone, the cached arrays fill places 0, 1 and 2, and record 2 goes to place 1 here.
      text += existing++;
      text += "] = " + name + "; ";
    }
  }
  return text;
}

void STPSMeshStack::refreshGlobalSculptList() {
  // The two flags keep the command from being echoed and from entering the host's undo queue.
  MGlobal::executeCommand(globalSculptListCommand(), false, false);
}

// Success means only that the cache is not empty; records whose mesh has left the scene are passed
// over. The two step methods below follow the same rule.
MStatus STPSMeshStack::pushAllMeshStackHistory() {
  if (meshes.empty()) return MStatus::kFailure;
  for (auto& record : meshes)
    if (record.surfaceExists()) record.storeMeshHistory();
  return MStatus::kSuccess;
}

MStatus STPSMeshStack::applyNextMeshStackHistory() {
  if (meshes.empty()) return MStatus::kFailure;
  // Each record steps through its own history, so one with nothing to redo does not hold back the
  // others.
  for (auto& record : meshes)
    if (record.surfaceExists()) record.applyNextMeshHistory();
  return MStatus::kSuccess;
}

MStatus STPSMeshStack::applyPrevMeshStackHistory() {
  if (meshes.empty()) return MStatus::kFailure;
  for (auto& record : meshes)
    if (record.surfaceExists()) record.applyPrevMeshHistory();
  return MStatus::kSuccess;
}

bool STPSMeshStack::isLinkedChild(const MDagPath& path) const {
  bool exists = false;
  MString marker = MGlobal::optionVarStringValue("KPNameRef_isLinkedChildAttr", &exists);
  if (!exists) marker = "isRorArededChild";
  MFnDependencyNode node(path.node());
  // A node without the attribute gives the same answer as one whose marker is false.
  if (!node.hasAttribute(marker)) return false;
  return node.findPlug(marker, true).asBool();
}
