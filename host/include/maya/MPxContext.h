// MPxContext: the base of tool contexts. The host makes one active at a time (setToolTo) and
// hands it the tool's set-up and clean-up and the pointer events of the 3-D view.
//
// Events arrive through the Viewport 2.0 handlers (the ones taking MUIDrawManager and
// MFrameContext); their base versions call the event-only handlers, so a context may override
// either set. Base handlers that nobody overrides do nothing and report kUnknownParameter.
#pragma once

#include <maya/MCursor.h>
#include <maya/MEvent.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <memory>

class MPxToolCommand;

namespace MHWRender {
class MUIDrawManager;
class MFrameContext;
}  // namespace MHWRender

namespace host::view {
struct ContextState;
}

class MPxContext {
 public:
  enum ImageIndex { kImage1 = 0, kImage2, kImage3 };

  MPxContext();
  virtual ~MPxContext();
  MPxContext(const MPxContext&) = delete;
  MPxContext& operator=(const MPxContext&) = delete;

  // Tool lifecycle: the context becomes the active tool / stops being it.
  virtual void toolOnSetup(MEvent& event);
  virtual void toolOffCleanup();

  // Viewport 2.0 pointer handlers.
  virtual MStatus doPress(MEvent& event, MHWRender::MUIDrawManager& drawMgr,
                          const MHWRender::MFrameContext& context);
  virtual MStatus doRelease(MEvent& event, MHWRender::MUIDrawManager& drawMgr,
                            const MHWRender::MFrameContext& context);
  virtual MStatus doDrag(MEvent& event, MHWRender::MUIDrawManager& drawMgr,
                         const MHWRender::MFrameContext& context);
  virtual MStatus doHold(MEvent& event, MHWRender::MUIDrawManager& drawMgr,
                         const MHWRender::MFrameContext& context);
  // The pointer entered the view.
  virtual MStatus doEnterRegion(MEvent& event);

  // Event-only pointer handlers.
  virtual MStatus doPress(MEvent& event);
  virtual MStatus doRelease(MEvent& event);
  virtual MStatus doDrag(MEvent& event);
  virtual MStatus doHold(MEvent& event);

  // Keyboard actions of the view (Delete, Enter, Escape).
  virtual void deleteAction();
  virtual void completeAction();
  virtual void abortAction();

  // The class name used for the tool's option box and help ("selectTool" ...).
  virtual void getClassName(MString& name) const;

  MStatus setHelpString(const MString& str);
  MStatus setTitleString(const MString& str);
  MStatus setImage(const MString& image, ImageIndex index);
  MString getImage(ImageIndex index, MStatus* ReturnStatus = nullptr) const;
  MStatus setCursor(const MCursor& cursor);

  // A new tool command of the context's context command (the one registered with it through
  // MFnPlugin::registerContextCommand), or null when it has none. The host owns the command;
  // finalizing it hands it to the undo queue.
  MPxToolCommand* newToolCommand();

  // Attaches a manipulator node to the context; the host hands it hover moves and draws it
  // while the context is the active tool.
  MStatus addManipulator(const MObject& manipulator);
  // Detaches every manipulator and deletes the nodes.
  MStatus deleteManipulators();

  // Host side: the context's settings (help, title, images, cursor, manipulators, tool command
  // maker) as the host reads them.
  host::view::ContextState& hostState() { return *state_; }
  const host::view::ContextState& hostState() const { return *state_; }

 private:
  std::unique_ptr<host::view::ContextState> state_;
};
