// What the host keeps of a tool context and of a context command, behind MPxContext and
// MPxContextCommand.
#pragma once

#include <maya/MArgParser.h>
#include <maya/MCursor.h>
#include <maya/MObject.h>
#include <maya/MSyntax.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "mel/Value.h"

class MPxToolCommand;

namespace host::view {

struct ContextState {
  std::string name;  // the name the host knows the context by ("" until it is registered)
  std::string helpString;
  std::string titleString;
  std::array<std::string, 3> images;
  MCursor cursor;
  std::vector<MObject> manipulators;
  // Makes a tool command of the context's context command; empty for contexts without one.
  std::function<MPxToolCommand*()> makeToolCommand;
  // Tool commands made for the context that still exist (destroyed ones are taken out); when
  // the context goes the host deletes those not finalized (finalized ones belong to the undo
  // queue).
  std::vector<MPxToolCommand*> toolCommands;
};

struct ContextCommandState {
  MSyntax syntax;
  MArgParser parser;
  mel::Value result;
};

}  // namespace host::view
