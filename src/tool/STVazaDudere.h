// STVazaDudere: the sculpt tool context. It chooses the meshes that can be sculpted, keeps the
// settings current, makes the manipulator node that holds the brush ramps, turns each pointer
// event into a call of the stroke engine and makes one undoable tool command per stroke.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MEvent.h>
#include <maya/MPxContext.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include "stroke/KPInputEvent.h"

class STVazaDudereToolCmd;

class STVazaDudere : public MPxContext {
 public:
  // The pencil cursor and the tool icon from the install directory.
  STVazaDudere();
  // The default cursor again.
  ~STVazaDudere() override;

  static void* creator();

  void toolOnSetup(MEvent& event) override;
  void toolOffCleanup() override;

  MStatus doPress(MEvent& event, MHWRender::MUIDrawManager&,
                  const MHWRender::MFrameContext&) override;
  MStatus doRelease(MEvent& event, MHWRender::MUIDrawManager&,
                    const MHWRender::MFrameContext&) override;
  MStatus doDrag(MEvent& event, MHWRender::MUIDrawManager&,
                 const MHWRender::MFrameContext&) override;
  MStatus doHold(MEvent& event, MHWRender::MUIDrawManager&,
                 const MHWRender::MFrameContext&) override;
  MStatus doPress(MEvent& event) override;
  MStatus doRelease(MEvent& event) override;
  MStatus doDrag(MEvent& event) override;
  MStatus doHold(MEvent& event) override;

  // "KelpraTool".
  void getClassName(MString& name) const override;

  // Press: fails (no stroke, no tool command) when the tool is not ready or no cached mesh is
  // under the pointer; otherwise opens a stroke on it.
  virtual MStatus doPressCommon(MEvent& event);
  // Drag and hold: one dab of the open stroke; nothing without one.
  virtual MStatus doDragCommon(MEvent& event);
  // Release: closes the stroke and queues its tool command; kNotFound without an open stroke.
  virtual MStatus doReleaseCommon(MEvent& event);

  // Adds the selection first when `addSelected`; then gets the tool ready when a cached
  // surface still exists, or not ready otherwise.
  void setup(bool addSelected);
  // Adds every selected mesh but the stencil mesh (the one set up, or the one the settings
  // name), then clears the selection. Fails for an empty selection; otherwise the status of
  // the last item.
  MStatus setSelection();
  // Adds the mesh at `path` (a mesh, or a transform over one) to the cache. Fails for other
  // paths and, with a warning, for the child mesh of a surface link.
  MStatus setSculptMesh(MDagPath& path);

  // Reads the settings from the option variables.
  MStatus getSettings();
  // Makes a new manipulator node and makes it the context's only manipulator.
  MStatus setupManipulator();
  // Loads the three ramp entry strings into the manipulator's ramps; fails without one.
  MStatus setupEnvelopes();
  // Brings the stencil in line with its settings: sets it up when it is switched on but not
  // set up (failure without both names), loads a newly named picture when it is set up.
  // kNotImplemented, changing nothing, when it is switched off.
  MStatus setupStencil();

  // The tool command of the stroke being drawn; null between strokes (the host owns it once
  // it is queued).
  STVazaDudereToolCmd* toolCommand = nullptr;

 private:
  KPInputEvent inputEvent(MEvent& event) const;
  // The brush mode of an event: smooth for shift alone, the eraser's mode for the pen's eraser
  // end, else the configured mode.
  int32_t modeFor(const KPInputEvent& event) const;
  bool isStencilMesh(const MDagPath& path) const;
  MStatus refreshView(bool all, bool force) const;
};
