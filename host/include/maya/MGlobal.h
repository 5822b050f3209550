// MGlobal: the application's services: running MEL, messages, option variables, the active
// selection and selection masks, and the application's state. Every call works on the current
// application (the one the program or test created last).
#pragma once

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MSelectionMask.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

class MSelectionList;
class MDagPath;

class MGlobal {
 public:
  enum MMayaState { kBaseUIMode, kInteractive, kBatch, kLibraryApp };
  enum ListAdjustment { kReplaceList, kXORWithList, kAddToList, kRemoveFromList, kAddToHeadOfList };
  enum SelectionMethod { kSurfaceSelectMethod, kWireframeSelectMethod };
  enum MSelectionMode {
    kSelectObjectMode,
    kSelectComponentMode,
    kSelectRootMode,
    kSelectLeafMode,
    kSelectTemplateMode
  };

  static MString mayaVersion();
  // 201414.
  static int apiVersion();
  // kBatch for the script runner, kInteractive for the window.
  static MMayaState mayaState(MStatus* ReturnStatus = nullptr);

  // Runs MEL text. displayEnabled echoes the text and its result as information lines;
  // undoEnabled records what the text changes as one undo step (otherwise nothing of it enters
  // the undo queue). Errors are always reported. Fails when the text fails.
  static MStatus executeCommand(const MString& command, bool displayEnabled = false,
                                bool undoEnabled = false);
  // The same, with the value of the last statement. Scalars convert as MEL converts them, a
  // scalar fills a one-element array; an array into a scalar fails (kInvalidParameter). A text
  // without a value leaves `result` as it was.
  static MStatus executeCommand(const MString& command, int& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, double& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, MString& result,
                                bool displayEnabled = false, bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, MIntArray& result,
                                bool displayEnabled = false, bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, MDoubleArray& result,
                                bool displayEnabled = false, bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, MStringArray& result,
                                bool displayEnabled = false, bool undoEnabled = false);
  // Queues the text to run when the application is next idle (after the running script or event).
  static MStatus executeCommandOnIdle(const MString& command, bool displayEnabled = false);

  static void displayInfo(const MString& text);
  static void displayWarning(const MString& text);
  static void displayError(const MString& text);

  // Option variables. The value readers return 0 / "" and set *exists to false when the
  // variable does not exist; a variable of another kind is converted.
  static int optionVarIntValue(const MString& name, bool* exists = nullptr);
  static double optionVarDoubleValue(const MString& name, bool* exists = nullptr);
  static MString optionVarStringValue(const MString& name, bool* exists = nullptr);
  static bool setOptionVarValue(const MString& name, int value);
  static bool setOptionVarValue(const MString& name, double value);
  static bool setOptionVarValue(const MString& name, const MString& value);
  static bool setOptionVarValue(const MString& name, const char* value) {
    return setOptionVarValue(name, MString(value));
  }
  static bool optionVarExists(const MString& name);
  static void removeOptionVar(const MString& name);

  // The active selection.
  static MStatus getActiveSelectionList(MSelectionList& dest,
                                        bool orderedSelectionIfAvailable = false);
  static MStatus setActiveSelectionList(const MSelectionList& src,
                                        ListAdjustment mode = kReplaceList);
  static MStatus clearSelectionList();
  // The objects whose names match `name` (wildcards as MSelectionList::add takes them).
  static MStatus getSelectionListByName(const MString& name, MSelectionList& list);
  static MStatus selectByName(const MString& name, ListAdjustment mode = kAddToList);
  static MStatus select(const MObject& object, ListAdjustment mode = kAddToList);
  static MStatus select(const MDagPath& path, const MObject& component,
                        ListAdjustment mode = kAddToList);
  // Picks what lies under a pixel of the active view. Needs the viewport; fails with
  // kNotImplemented while no viewport is available to pick in.
  static MStatus selectFromScreen(short x, short y, ListAdjustment mode = kAddToList,
                                  SelectionMethod method = kWireframeSelectMethod);

  static MStatus setObjectSelectionMask(const MSelectionMask& mask);
  static MSelectionMask objectSelectionMask(MStatus* ReturnStatus = nullptr);
  static MStatus setComponentSelectionMask(const MSelectionMask& mask);
  static MSelectionMask componentSelectionMask(MStatus* ReturnStatus = nullptr);
  static MSelectionMode selectionMode(MStatus* ReturnStatus = nullptr);
  static MStatus setSelectionMode(MSelectionMode mode);
};
