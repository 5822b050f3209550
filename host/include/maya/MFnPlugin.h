// MFnPlugin: the function set a plug-in registers its commands, contexts, nodes and interface
// scripts through, from initializePlugin, and removes them again from uninitializePlugin.
// Every failure returns MS::kFailure with a message saying what clashed or was missing.
#pragma once

#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>
#include <maya/MTypeId.h>

typedef void* (*MCreatorFunction)();
typedef MStatus (*MInitializeFunction)();
typedef MSyntax (*MCreateSyntaxFunction)();

namespace host {
struct Plugin;
}

class MFnPlugin {
 public:
  MFnPlugin();
  // `object` is the handle the host passed to initializePlugin / uninitializePlugin. While
  // initializePlugin runs, vendor, version and required API are recorded for pluginInfo.
  MFnPlugin(MObject& object, const char* vendor = "Unknown", const char* version = "Unknown",
            const char* requiredApiVersion = "Any", MStatus* ReturnStatus = nullptr);
  ~MFnPlugin();

  MString vendor(MStatus* ReturnStatus = nullptr) const;
  MString version(MStatus* ReturnStatus = nullptr) const;
  MString apiVersion(MStatus* ReturnStatus = nullptr) const;
  MString name(MStatus* ReturnStatus = nullptr) const;
  MString loadPath(MStatus* ReturnStatus = nullptr) const;
  MStatus setName(const MString& newName, bool allowRename = true);
  MStatus setVersion(const MString& newVersion);

  // A MEL command: one object from creatorFunction per invocation. With a syntax function the
  // host checks each invocation against it first; without, doIt gets the arguments as written.
  MStatus registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                          MCreateSyntaxFunction createSyntaxFunction = nullptr);
  MStatus deregisterCommand(const MString& commandName);

  // A context command with its tool command (also a MEL command of its own).
  MStatus registerContextCommand(const MString& commandName, MCreatorFunction creatorFunction,
                                 const MString& toolCmdName = MString(),
                                 MCreatorFunction toolCmdCreator = nullptr,
                                 MCreateSyntaxFunction toolCmdSyntax = nullptr);
  MStatus deregisterContextCommand(const MString& commandName,
                                   const MString& toolCmdName = MString());

  // A node type; the name and the id must both be free.
  MStatus registerNode(const MString& typeName, const MTypeId& typeId,
                       MCreatorFunction creatorFunction, MInitializeFunction initFunction,
                       MPxNode::Type type = MPxNode::kDependNode,
                       const MString* classification = nullptr);
  MStatus deregisterNode(const MTypeId& typeId);

  // MEL procedures the host runs once initializePlugin succeeded (creation) and before the
  // plug-in is unloaded (deletion). In batch mode the batch procedures run instead, or the
  // normal ones when the batch ones are empty. A procedure that is not defined is skipped.
  MStatus registerUI(const MString& creationProc, const MString& deletionProc,
                     const MString& creationBatchProc = MString(),
                     const MString& deletionBatchProc = MString());

 private:
  host::Plugin* plugin_ = nullptr;
};
