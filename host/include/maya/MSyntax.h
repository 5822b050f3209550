// MSyntax: the description of a command's flags, arguments and objects, against which the host
// checks an invocation before the command runs and which MArgParser / MArgDatabase read.
#pragma once

#include <maya/MStatus.h>
#include <maya/MString.h>

#include <climits>
#include <string>
#include <vector>

class MArgParser;

class MSyntax {
 public:
  enum MArgType {
    kInvalidArgType,
    kNoArg,
    kBoolean,
    kLong,
    kDouble,
    kString,
    kUnsigned,
    kDistance,
    kAngle,
    kTime,
    kSelectionItem,
    kLastArgType
  };
  enum MObjectFormat {
    kInvalidObjectFormat,
    kNone,
    kStringObjects,
    kSelectionList,
    kLastObjectFormat
  };

  MSyntax() = default;

  // Adds a flag; names are written with their dash ("-mvi", "-matchingVertexIndex"). Up to six
  // argument types; kNoArg ends the list. Fails on an empty or taken name.
  MStatus addFlag(const char* shortName, const char* longName, MArgType argType1 = kNoArg,
                  MArgType argType2 = kNoArg, MArgType argType3 = kNoArg,
                  MArgType argType4 = kNoArg, MArgType argType5 = kNoArg,
                  MArgType argType6 = kNoArg);
  // The flag may be given more than once; MArgParser::numberOfFlagUses counts the uses.
  MStatus makeFlagMultiUse(const char* flagName);
  // In query mode the flag takes its arguments (required unless isOptional). Without this, a
  // query flag takes its arguments only when they are written (they are optional).
  MStatus makeFlagQueryWithFullArgs(const char* flagName, bool isOptional);

  // A positional command argument, read before the objects.
  MStatus addArg(MArgType argType);

  // What the objects are and how many are allowed. Without a call, no objects are accepted.
  MStatus setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects = 0);
  MStatus setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects,
                        unsigned int maximumObjects);
  MStatus setMinObjects(unsigned int minimumObjects);
  MStatus setMaxObjects(unsigned int maximumObjects);
  unsigned int minObjects() const { return minObjects_; }
  unsigned int maxObjects() const { return maxObjects_; }
  // With a selection list object format and no objects given, the active selection is used.
  void useSelectionAsDefault(bool useSelection);

  void enableQuery(bool supportsQuery = true) { query_ = supportsQuery; }
  void enableEdit(bool supportsEdit = true) { edit_ = supportsEdit; }

  // Host side: the description, read by the argument parser.
  struct Flag {
    std::string shortName;  // without the dash
    std::string longName;
    std::vector<MArgType> args;
    bool multiUse = false;
    bool queryFullArgs = false;
    bool queryArgsOptional = true;
  };
  const std::vector<Flag>& flags() const { return flags_; }
  const Flag* findFlag(const char* name) const;  // with or without the dash
  const std::vector<MArgType>& commandArgs() const { return commandArgs_; }
  MObjectFormat objectFormat() const { return objectFormat_; }
  bool selectionAsDefault() const { return useSelection_; }
  bool canQuery() const { return query_; }
  bool canEdit() const { return edit_; }

 private:
  Flag* findFlagMutable(const char* name);

  std::vector<Flag> flags_;
  std::vector<MArgType> commandArgs_;
  MObjectFormat objectFormat_ = kNone;
  unsigned int minObjects_ = 0;
  unsigned int maxObjects_ = UINT_MAX;
  bool useSelection_ = false;
  bool query_ = false;
  bool edit_ = false;
};
