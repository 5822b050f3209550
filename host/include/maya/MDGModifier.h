// MDGModifier: a list of scene edits (create, delete, rename, connect, disconnect, set, add and
// remove attributes) that doIt() performs and undoIt() takes back, in reverse order.
#pragma once

#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <memory>
#include <vector>

namespace host {
struct ModifierStep;
}

class MDGModifier {
 public:
  MDGModifier();
  virtual ~MDGModifier();
  MDGModifier(const MDGModifier&) = delete;
  MDGModifier& operator=(const MDGModifier&) = delete;

  // The node exists at once (so its handle can be used in later steps) but enters the scene
  // only with doIt(). Fails for an unknown type.
  MObject createNode(const MString& type, MStatus* status = nullptr);
  MObject createNode(const MTypeId& typeId, MStatus* status = nullptr);
  MStatus deleteNode(const MObject& node);
  MStatus renameNode(const MObject& node, const MString& newName);
  MStatus connect(const MPlug& source, const MPlug& destination);
  MStatus disconnect(const MPlug& source, const MPlug& destination);
  MStatus newPlugValueDouble(const MPlug& plug, double value);
  MStatus newPlugValueInt(const MPlug& plug, int value);
  MStatus newPlugValueBool(const MPlug& plug, bool value);
  MStatus newPlugValueString(const MPlug& plug, const MString& value);
  MStatus newPlugValue(const MPlug& plug, const MObject& data);
  MStatus addAttribute(const MObject& node, const MObject& attribute);
  MStatus removeAttribute(const MObject& node, const MObject& attribute);

  // Performs the steps not yet done, in order. When one fails, the steps done by this call are
  // taken back and its error is returned.
  MStatus doIt();
  // Takes back every step done, last first.
  MStatus undoIt();

 protected:
  void addStep(std::unique_ptr<host::ModifierStep> step);

 private:
  std::vector<std::unique_ptr<host::ModifierStep>> steps_;
  std::size_t done_ = 0;
};
