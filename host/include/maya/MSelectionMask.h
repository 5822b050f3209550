// MSelectionMask: the kinds of object or component that selection (picking) may choose.
#pragma once

#include <maya/MStatus.h>

#include <bitset>

// Holds a set of selection kinds as one bit per enumerator, the enumerator's value being the bit's
// position. Setters and the union operators change or combine those bits, and the two intersects
// overloads ask whether a kind, or at least one kind of another mask, is present. Kinds are
// independent bits with no hierarchy: a mask holding just kSelectMeshComponents does not intersect
// kSelectMeshVerts.
class MSelectionMask {
 public:
  enum SelectionType {
    kSelectHandles,
    kSelectLocalAxis,
    kSelectIkHandles,
    kSelectIkEndEffectors,
    kSelectJoints,
    kSelectLights,
    kSelectCameras,
    kSelectLattices,
    kSelectClusters,
    kSelectSculpts,
    kSelectNurbsCurves,
    kSelectNurbsSurfaces,
    kSelectMeshes,
    kSelectSubdiv,
    kSelectSketchPlanes,
    kSelectParticleShapes,
    kSelectEmitters,
    kSelectFields,
    kSelectSprings,
    kSelectRigidBodies,
    kSelectRigidConstraints,
    kSelectCollisionModels,
    kSelectXYZLocators,
    kSelectLocators,
    kSelectPlugins,
    kSelectManipulators,
    kSelectTransforms,
    kSelectCVs,
    kSelectHulls,
    kSelectEditPoints,
    kSelectMeshVerts,
    kSelectMeshEdges,
    kSelectMeshFreeEdges,
    kSelectMeshFaces,
    kSelectMeshUVs,
    kSelectVertices,
    kSelectEdges,
    kSelectFacets,
    kSelectMeshLines,
    kSelectMeshComponents,
    kSelectPivots,
    kSelectSelectHandles,
    kSelectObjectsMask,
    kSelectComponentsMask,
    kSelectAnim,
    kSelectTemplates,
    // Sizes the bitset, so new kinds go before it; passing it as a kind makes std::bitset throw
    // std::out_of_range.
    kLastSelectionType
  };

  // An empty mask selects nothing.
  MSelectionMask() = default;
  // Deliberately usable as an implicit conversion, so `mask | kSelectMeshes` works with a bare
  // kind.
  MSelectionMask(SelectionType type) { bits_.set(type); }
  MSelectionMask(const MSelectionMask&) = default;
  MSelectionMask& operator=(const MSelectionMask&) = default;

  MStatus setMask(SelectionType type) {
    // Drops the earlier kinds first; addMask keeps them.
    bits_.reset();
    bits_.set(type);
    return MStatus();
  }
  MStatus setMask(const MSelectionMask& mask) {
    bits_ = mask.bits_;
    return MStatus();
  }
  MStatus addMask(SelectionType type) {
    bits_.set(type);
    return MStatus();
  }
  bool intersects(SelectionType type, MStatus* ReturnStatus = nullptr) const {
    if (ReturnStatus) *ReturnStatus = MStatus();
    return bits_.test(type);
  }
  bool intersects(const MSelectionMask& mask, MStatus* ReturnStatus = nullptr) const {
    if (ReturnStatus) *ReturnStatus = MStatus();
    // One shared bit is enough, so an empty mask intersects nothing, itself included.
    return (bits_ & mask.bits_).any();
  }
  MSelectionMask operator|(const MSelectionMask& other) const {
    MSelectionMask m(*this);
    m.bits_ |= other.bits_;
    return m;
  }
  MSelectionMask& operator|=(const MSelectionMask& other) {
    bits_ |= other.bits_;
    return *this;
  }
  bool operator==(const MSelectionMask& other) const { return bits_ == other.bits_; }
  bool isEmpty() const { return bits_.none(); }

  // A mask of every object kind (the default object selection mask of the host).
  static MSelectionMask allObjects() {
    MSelectionMask m;
    // Relies on declaration order: object kinds run unbroken from 0 to 26, and a kind inserted in
    // that range joins this mask.
    for (int t = kSelectHandles; t <= kSelectTransforms; ++t) m.bits_.set(t);
    // Lies beyond the loop's range, among the component kinds, so it is set separately.
    m.bits_.set(kSelectObjectsMask);
    return m;
  }

 private:
  std::bitset<kLastSelectionType> bits_;
};
