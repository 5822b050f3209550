// MHWRender::MPxDrawOverride: the base answers.
#include <maya/MPxDrawOverride.h>

namespace MHWRender {

// Only stores the object and the callback; the callback isn't invoked here.
MPxDrawOverride::MPxDrawOverride(const MObject& obj, GeometryDrawOverrideCb callback)
    : object_(obj), callback_(callback) {}

MPxDrawOverride::~MPxDrawOverride() = default;

DrawAPI MPxDrawOverride::supportedDrawAPIs() const { return kOpenGL; }

bool MPxDrawOverride::isBounded(const MDagPath&, const MDagPath&) const { return true; }

// The default box is empty although isBounded answers true, so a subclass with something to draw
// should override one of the two.
MBoundingBox MPxDrawOverride::boundingBox(const MDagPath&, const MDagPath&) const {
  return MBoundingBox();
}

bool MPxDrawOverride::disableInternalBoundingBoxDraw() const { return false; }

bool MPxDrawOverride::hasUIDrawables() const { return false; }

// Adds nothing, in step with hasUIDrawables returning false; a subclass overrides both together.
void MPxDrawOverride::addUIDrawables(const MDagPath&, MUIDrawManager&, const MFrameContext&,
                                     const MUserData*) {}

}  // namespace MHWRender
