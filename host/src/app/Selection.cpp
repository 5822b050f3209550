// The active selection through MGlobal, and object arguments resolved to selection lists.
#include <maya/MArgDatabase.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include "app/Application.h"
#include "app/PluginCommands.h"
#include "app/api/ArgParserData.h"
#include "scene/Node.h"

#include <climits>
#include <string>

using host::Application;

namespace {

// Connects the application's selection with the API's selection lists, in both directions. The
// MGlobal functions fetch the current application on each call and fail with this status when
// there is none. Changes to the selection go through adjust() with the caller's mode, after the
// list, object or path has been turned into selection items. The MArgDatabase functions turn
// argument text into selection lists by name, and getObjects() can fall back to the active
// selection when the command was given no objects.
MStatus noApplication() { return MStatus(MS::kFailure, "no application is running"); }

// The items of a selection list as active selection items (plugs stand for their node).
std::vector<host::SelectionItem> itemsOf(const MSelectionList& list) {
  std::vector<host::SelectionItem> items;
  for (unsigned int i = 0; i < list.length(); ++i) {
    host::SelectionItem item;
    // The DAG path is tried first because it keeps the instance and the component; an entry
    // without one falls back to its plain node.
    if (list.getDagPath(i, item.path, item.component)) {
      item.node = item.path.node();
    } else {
      MObject node;
      // An entry that yields neither a path nor a node is left out, so the result can be shorter
      // than the list.
      if (!list.getDependNode(i, node)) continue;
      item = host::selectionItemFor(node);
    }
    items.push_back(item);
  }
  return items;
}

}  // namespace

// The unnamed bool is ignored. `dest` is replaced on success and left untouched when no
// application is running.
MStatus MGlobal::getActiveSelectionList(MSelectionList& dest, bool) {
  Application* app = Application::currentOrNull();
  if (!app) return noApplication();
  dest.clear();
  for (const auto& item : app->selection().items()) {
    // Items without a valid path go in as bare nodes, the mirror of the two cases in itemsOf().
    if (item.path.isValid())
      dest.add(item.path, item.component, true);
    else
      dest.add(item.node);
  }
  return MStatus();
}

MStatus MGlobal::setActiveSelectionList(const MSelectionList& src, ListAdjustment mode) {
  Application* app = Application::currentOrNull();
  if (!app) return noApplication();
  app->selection().adjust(itemsOf(src), mode);
  return MStatus();
}

MStatus MGlobal::clearSelectionList() {
  Application* app = Application::currentOrNull();
  if (!app) return noApplication();
  app->selection().clear();
  return MStatus();
}

// Adds to `list` without clearing it, so names can be gathered over several calls. The application
// is only checked for, not used here.
MStatus MGlobal::getSelectionListByName(const MString& name, MSelectionList& list) {
  if (!Application::currentOrNull()) return noApplication();
  return list.add(name);
}

MStatus MGlobal::selectByName(const MString& name, ListAdjustment mode) {
  MSelectionList list;
  MStatus s = getSelectionListByName(name, list);
  // A name that fails to resolve returns here, before the selection is touched, whatever the mode.
  if (!s) return s;
  return setActiveSelectionList(list, mode);
}

MStatus MGlobal::select(const MObject& object, ListAdjustment mode) {
  Application* app = Application::currentOrNull();
  if (!app) return noApplication();
  host::Node* node = host::objectAs<host::Node>(object);
  // Refuses handles that are not nodes and also nodes that exist but are not in the scene, so
  // neither reaches the selection.
  if (!node || !node->inScene())
    return MStatus(MS::kInvalidParameter, "select: not a node in the scene");
  app->selection().adjust({host::selectionItemFor(object)}, mode);
  return MStatus();
}

MStatus MGlobal::select(const MDagPath& path, const MObject& component, ListAdjustment mode) {
  Application* app = Application::currentOrNull();
  if (!app) return noApplication();
  if (!path.isValid()) return MStatus(MS::kInvalidParameter, "select: invalid DAG path");
  host::SelectionItem item;
  item.node = path.node();
  item.path = path;
  item.component = component;
  app->selection().adjust({item}, mode);
  return MStatus();
}

namespace {

// Resolves into a temporary list first, so a name that matches nothing leaves `result` as it was
// and the error can quote the name.
MStatus addName(const MString& name, MSelectionList& result) {
  MSelectionList found;
  if (!found.add(name)) return MStatus(MS::kFailure, MString("No object matches name: ") + name);
  return result.merge(found);
}

}  // namespace

// Fills `result` from the object arguments, or from the active selection when none were given and
// the syntax allows it. Earlier contents are dropped in either case.
MStatus MArgDatabase::getObjects(MSelectionList& result) const {
  const host::detail::ArgParserData& d = *data();
  result.clear();
  // All three conditions must hold. With no objects and no selection default, the loop below runs
  // zero times and the call succeeds with an empty list.
  if (d.objects.length() == 0 && d.syntax.selectionAsDefault() &&
      d.syntax.objectFormat() == MSyntax::kSelectionList) {
    MGlobal::getActiveSelectionList(result);
    const unsigned int n = result.length();
    // The limits are checked here for the selection only, not for named objects. With a minimum
    // and maximum of 2 and three things selected, the text reads "The selection holds 3 object(s);
    // the command needs 2 or more and at most 2".
    if (n < d.syntax.minObjects() || n > d.syntax.maxObjects()) {
      std::string text = "The selection holds " + std::to_string(n) +
                         " object(s); the command needs " + std::to_string(d.syntax.minObjects()) +
                         " or more";
      // UINT_MAX stands for no upper limit, so it is kept out of the message.
      if (d.syntax.maxObjects() != UINT_MAX)
        text += " and at most " + std::to_string(d.syntax.maxObjects());
      return MStatus(MS::kFailure, MString(text));
    }
    return MStatus();
  }
  for (unsigned int i = 0; i < d.objects.length(); ++i) {
    MStatus s = addName(d.objects[i], result);
    // Stops at the first bad name; objects resolved before it stay in `result`.
    if (!s) return s;
  }
  return MStatus();
}

// Reads the argument as a string through the base class, then resolves it as a name. A missing
// flag or argument returns the base class's status, and a match is merged into `result` without
// clearing it.
MStatus MArgDatabase::getFlagArgument(const char* flagName, unsigned int index,
                                      MSelectionList& result) const {
  MString name;
  MStatus s = MArgParser::getFlagArgument(flagName, index, name);
  if (!s) return s;
  return addName(name, result);
}

MStatus MArgDatabase::getCommandArgument(unsigned int index, MSelectionList& result) const {
  MString name;
  MStatus s = MArgParser::getCommandArgument(index, name);
  if (!s) return s;
  return addName(name, result);
}

namespace host {

// Runs getObjects() for its status alone and throws the list away, so a command's objects can be
// checked before the command needs them.
MStatus checkSelectionObjects(const MArgDatabase& db) {
  MSelectionList objects;
  return db.getObjects(objects);
}

}  // namespace host
