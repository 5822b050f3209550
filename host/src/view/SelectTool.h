// The host's selection tool: a click on an object selects its transform (replacing the
// selection; shift toggles, control removes, both add), a click on empty space clears it.
#pragma once

#include <maya/MPxContext.h>

namespace host::view {

class SelectTool : public MPxContext {
 public:
  // Press and release further apart than this (in pixels, on either axis) are a drag, not a
  // click, and select nothing.
  static constexpr int kClickSlop = 2;

  SelectTool();
  void toolOnSetup(MEvent& event) override;
  MStatus doPress(MEvent& event) override;
  MStatus doRelease(MEvent& event) override;
  void getClassName(MString& name) const override;

 private:
  bool pressed_ = false;
  short pressX_ = 0, pressY_ = 0;
};

}  // namespace host::view
