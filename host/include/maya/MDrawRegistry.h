// MHWRender::MDrawRegistry: which draw override draws the nodes of a draw classification. A
// creator is registered under a classification and a registrant id; while a plug-in loads, its
// registrations are recorded as its own and removed when it unloads.
#pragma once

#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace MHWRender {

class MPxDrawOverride;

class MDrawRegistry {
 public:
  typedef MPxDrawOverride* (*DrawOverrideCreator)(const MObject& obj);

  // Fails (kFailure) when the classification / registrant pair is taken or the creator is null.
  static MStatus registerDrawOverrideCreator(const MString& drawClassification,
                                             const MString& registrantId,
                                             DrawOverrideCreator creator);
  // Fails (kFailure) when nothing is registered under the pair.
  static MStatus deregisterDrawOverrideCreator(const MString& drawClassification,
                                               const MString& registrantId);
};

}  // namespace MHWRender
