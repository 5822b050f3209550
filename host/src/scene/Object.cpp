// The MFn type ancestry and the MObject handle calls.
#include "scene/Object.h"

namespace host {

// Tells which kind an MFn type code derives from, and from that whether one kind counts as
// another. The ancestry is a tree with one parent per code, written as a switch; fnTypeIsA climbs
// it step by step until it meets the wanted code or kInvalid. A new code therefore needs a parent
// here and a name in fnTypeName. The MObject calls at the end pass the question to the object
// behind the handle and answer for a null handle themselves.
MFn::Type parentFnType(MFn::Type type) {
  // There is no default label, so a compiler that warns about unhandled enum values can point at a
  // code that has no parent yet. A value outside the enum falls through to the return at the end.
  switch (type) {
    case MFn::kInvalid: return MFn::kInvalid;
    case MFn::kBase: return MFn::kInvalid;
    case MFn::kNamedObject: return MFn::kBase;
    case MFn::kDependencyNode: return MFn::kNamedObject;
    case MFn::kDagNode: return MFn::kDependencyNode;
    case MFn::kWorld: return MFn::kDagNode;
    case MFn::kTransform: return MFn::kDagNode;
    case MFn::kShape: return MFn::kDagNode;
    case MFn::kGeometric: return MFn::kShape;
    case MFn::kSurface: return MFn::kGeometric;
    case MFn::kMesh: return MFn::kSurface;
    case MFn::kCamera: return MFn::kShape;
    case MFn::kLocator: return MFn::kShape;
    case MFn::kManipulator: return MFn::kDagNode;
    case MFn::kGeometryFilt: return MFn::kDependencyNode;
    case MFn::kScript: return MFn::kDependencyNode;
    case MFn::kPluginDependNode: return MFn::kDependencyNode;
    case MFn::kPluginDeformerNode: return MFn::kGeometryFilt;
    case MFn::kPluginLocatorNode: return MFn::kLocator;
    case MFn::kPluginManipulatorNode: return MFn::kManipulator;
    case MFn::kPluginShape: return MFn::kShape;
    case MFn::kData: return MFn::kBase;
    case MFn::kGeometryData: return MFn::kData;
    case MFn::kMeshData: return MFn::kGeometryData;
    case MFn::kIntArrayData: return MFn::kData;
    case MFn::kDoubleArrayData: return MFn::kData;
    case MFn::kStringData: return MFn::kData;
    case MFn::kNumericData: return MFn::kData;
    case MFn::kMatrixData: return MFn::kData;
    case MFn::kAttribute: return MFn::kBase;
    case MFn::kNumericAttribute: return MFn::kAttribute;
    case MFn::kTypedAttribute: return MFn::kAttribute;
    case MFn::kCompoundAttribute: return MFn::kAttribute;
    case MFn::kMatrixAttribute: return MFn::kAttribute;
    case MFn::kEnumAttribute: return MFn::kAttribute;
    case MFn::kMessageAttribute: return MFn::kAttribute;
    case MFn::kPlugin: return MFn::kBase;
    case MFn::kLast: return MFn::kInvalid;
  }
  return MFn::kInvalid;
}

// For kMesh and kShape the walk goes kMesh, kSurface, kGeometric, kShape and returns true; for
// kMesh and kTransform it runs on through kBase to kInvalid and returns false.
bool fnTypeIsA(MFn::Type type, MFn::Type wanted) {
  // The loop stops on reaching kInvalid without comparing it, so this one case is settled
  // beforehand.
  if (wanted == MFn::kInvalid) return type == MFn::kInvalid;
  for (MFn::Type t = type; t != MFn::kInvalid; t = parentFnType(t))
    if (t == wanted) return true;
  return false;
}

// The macro turns the enumerator itself into the text, so code and name cannot drift apart. The
// result is a string literal and needs no freeing.
const char* fnTypeName(MFn::Type type) {
  switch (type) {
    // clang-format off
#define KP_FN_NAME(code) \
  case MFn::code: return #code;
    KP_FN_NAME(kInvalid)
    KP_FN_NAME(kBase)
    KP_FN_NAME(kNamedObject)
    KP_FN_NAME(kDependencyNode)
    KP_FN_NAME(kDagNode)
    KP_FN_NAME(kWorld)
    KP_FN_NAME(kTransform)
    KP_FN_NAME(kShape)
    KP_FN_NAME(kGeometric)
    KP_FN_NAME(kSurface)
    KP_FN_NAME(kMesh)
    KP_FN_NAME(kCamera)
    KP_FN_NAME(kLocator)
    KP_FN_NAME(kManipulator)
    KP_FN_NAME(kGeometryFilt)
    KP_FN_NAME(kScript)
    KP_FN_NAME(kPluginDependNode)
    KP_FN_NAME(kPluginDeformerNode)
    KP_FN_NAME(kPluginLocatorNode)
    KP_FN_NAME(kPluginManipulatorNode)
    KP_FN_NAME(kPluginShape)
    KP_FN_NAME(kData)
    KP_FN_NAME(kGeometryData)
    KP_FN_NAME(kMeshData)
    KP_FN_NAME(kIntArrayData)
    KP_FN_NAME(kDoubleArrayData)
    KP_FN_NAME(kStringData)
    KP_FN_NAME(kNumericData)
    KP_FN_NAME(kMatrixData)
    KP_FN_NAME(kAttribute)
    KP_FN_NAME(kNumericAttribute)
    KP_FN_NAME(kTypedAttribute)
    KP_FN_NAME(kCompoundAttribute)
    KP_FN_NAME(kMatrixAttribute)
    KP_FN_NAME(kEnumAttribute)
    KP_FN_NAME(kMessageAttribute)
    KP_FN_NAME(kPlugin)
    KP_FN_NAME(kLast)
#undef KP_FN_NAME
    // clang-format on
  }
  return "kInvalid";
}

}  // namespace host

const MObject MObject::kNullObj;

MFn::Type MObject::apiType() const { return object_ ? object_->apiType() : MFn::kInvalid; }

// A null handle has no function set at all: it answers false even for kInvalid, although its
// apiType() is kInvalid.
bool MObject::hasFn(MFn::Type type) const { return object_ && object_->hasFn(type); }

const char* MObject::apiTypeStr() const { return host::fnTypeName(apiType()); }
