// MArgDatabase: MArgParser that also resolves objects and flag values to scene objects.
#pragma once

#include <maya/MArgParser.h>

class MSelectionList;

class MArgDatabase : public MArgParser {
 public:
  MArgDatabase() = default;
  MArgDatabase(const MSyntax& syntax, const MArgList& args, MStatus* ReturnStatus = nullptr)
      : MArgParser(syntax, args, ReturnStatus) {}

  using MArgParser::getCommandArgument;
  using MArgParser::getFlagArgument;
  using MArgParser::getObjects;

  // The objects as a selection list: each name resolved in the scene ("No object matches name:
  // NAME" when one does not). With no objects written and useSelectionAsDefault, the active
  // selection (then the syntax's object count applies to it).
  MStatus getObjects(MSelectionList& result) const;
  // The flag's value `index` (or command argument `index`) added to the list as an object name.
  MStatus getFlagArgument(const char* flagName, unsigned int index, MSelectionList& result) const;
  MStatus getCommandArgument(unsigned int index, MSelectionList& result) const;
};
