// STPSMeshStack: the cache of sculpted meshes. Each record is tied to its mesh by a sculpt
// identifier written into the "KelpraSculptID" attribute of the shape node; the cache publishes
// its meshes to MEL in $gKPAllCachedMeshes, $gKPAllCachedGUIDs and $gKPSculptMeshes.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <cstdint>
#include <vector>

#include "data/STPSMeshData.h"
#include "data/STPos.h"
#include "data/VTGuid.h"

class STPSMeshStack {
 public:
  std::vector<STPSMeshData> meshes;  // in the order they were added
  int32_t currentIndex = 0;

  // Finds the record of the mesh shape at `path` by its identifier, or makes one (gathered,
  // identifier stamped on the node, first history snapshot taken); it becomes current.
  int add(const MDagPath& path);
  // The current record, gathered again first when its vertex count changed; null for an
  // empty cache or a mesh no longer in the scene. Valid until the next add or remove.
  STPSMeshData* getCurrentPtr();
  // Picks the cached mesh under a viewport position and makes it current. The user's
  // selection is cleared. Null, with `status` failed, for a picked mesh the cache does not
  // know; null with `status` untouched when nothing is there.
  STPSMeshData* getMeshUnderCursor(STPos<short>& pos, MStatus* status);

  bool sculptIDInStack(const VTGuid& guid, unsigned& index) const;
  MStatus setIndexToMesh(const unsigned char (&guid)[16]);
  MStatus getIndexToMesh(const MDagPath& path, int& index) const;
  int count(const MDagPath& path) const;
  bool surfacesExist() const;

  MStatus updateMeshInStack(int index);
  void updateMeshStack();
  // refreshSurface on every record; kNotImplemented for an empty cache.
  MStatus refreshSurfaces();

  // Removes every record of `path`.
  MStatus remove(const MDagPath& path);
  // Removes the first record whose partial, else full, path name is `name`.
  MStatus remove(const MString& name);
  // Replaces the record of `oldName` by one of the mesh `newName` names.
  MStatus rename(const MString& oldName, const MString& newName);
  void clear();

  // Rebuilds the three MEL global arrays with one command.
  void refreshGlobalSculptList();
  // The MEL text refreshGlobalSculptList runs.
  MString globalSculptListCommand() const;

  static MStatus getGUIDFromMString(const MString& text, unsigned char (&guid)[16]);
  // Full refresh of one record; the host's failure, record unchanged, when it is not a mesh.
  static MStatus gatherMeshInfo(STPSMeshData& record);

  MStatus pushAllMeshStackHistory();
  MStatus applyNextMeshStackHistory();
  MStatus applyPrevMeshStackHistory();

  // Whether the node at `path` carries a true linked-child marker (the attribute named by
  // "KPNameRef_isLinkedChildAttr", else "isRorArededChild").
  bool isLinkedChild(const MDagPath& path) const;

  // Links `child` to `parent`: the parent is cached first when it is not, the child's records
  // leave the cache, and the parent's record holds the link. kNotImplemented when the link
  // exists; kInvalidParameter, nothing changed, for a mesh linked to itself.
  MStatus createNewSurfaceLink(MDagPath& parent, MDagPath& child);
  // The same by node names; a name that does not resolve returns the lookup's failure.
  MStatus createNewSurfaceLink(MString& parentName, MString& childName);
  // Removes the link from the parent's record: failure when the parent was never cached,
  // not-found when its identifier has no record, success whether or not the link was held.
  MStatus removeSurfaceLink(MDagPath& parent, MDagPath& child);
  // The same by node names; not-found when no such link exists.
  MStatus removeSurfaceLink(MString& parentName, MString& childName);
  // Whether the parent's record (found by path) holds that link; false for names that do not
  // resolve or a parent without a record.
  bool surfaceLinkExists(MString& parentName, MString& childName) const;

  static constexpr const char* kSculptIDAttr = "KelpraSculptID";
  static constexpr const char* kSculptIDShortAttr = "kpId";

 private:
  int findByName(const MString& name) const;
  // The record whose identifier the node at `path` carries, or -1.
  int recordOfStampedNode(const MDagPath& path) const;
  void clampCurrentIndex();
};
