// MArgParser: a command's arguments checked against its MSyntax: which flags were given with
// which values, the query / edit mode, the command arguments and the objects.
#pragma once

#include <maya/MArgList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

#include <memory>

namespace host::detail {
struct ArgParserData;
}

class MArgParser {
 public:
  MArgParser();
  // Parses args against syntax. On failure the status says what was wrong ("Invalid flag
  // '-foo'", "Flag -mvi: argument 1: expected an unsigned integer, got 'x'", …) and the parser
  // holds nothing. Flags may appear anywhere; "-q" / "-query" and "-e" / "-edit" switch modes
  // when the syntax enables them. In query mode a flag takes its values only when they are all
  // written after it (always, and required unless optional, for makeFlagQueryWithFullArgs).
  // Every other argument is a command argument (first, as many as the syntax declares) or an
  // object.
  MArgParser(const MSyntax& syntax, const MArgList& args, MStatus* ReturnStatus = nullptr);
  virtual ~MArgParser();
  MArgParser(const MArgParser&) = default;
  MArgParser& operator=(const MArgParser&) = default;

  // Flag names are accepted short or long, with or without the dash.
  bool isFlagSet(const char* flagName, MStatus* ReturnStatus = nullptr) const;
  bool isEdit(MStatus* ReturnStatus = nullptr) const;
  bool isQuery(MStatus* ReturnStatus = nullptr) const;
  // Number of distinct flags given.
  unsigned int numberOfFlagsUsed() const;
  unsigned int numberOfFlagUses(const char* flagName) const;

  // Value `index` of the first use of the flag. Fails (kFailure) when the flag was not given or
  // has no such value.
  MStatus getFlagArgument(const char* flagName, unsigned int index, bool& result) const;
  MStatus getFlagArgument(const char* flagName, unsigned int index, int& result) const;
  MStatus getFlagArgument(const char* flagName, unsigned int index, unsigned int& result) const;
  MStatus getFlagArgument(const char* flagName, unsigned int index, double& result) const;
  MStatus getFlagArgument(const char* flagName, unsigned int index, MString& result) const;
  bool flagArgumentBool(const char* flagName, unsigned int index,
                        MStatus* ReturnStatus = nullptr) const;
  int flagArgumentInt(const char* flagName, unsigned int index,
                      MStatus* ReturnStatus = nullptr) const;
  double flagArgumentDouble(const char* flagName, unsigned int index,
                            MStatus* ReturnStatus = nullptr) const;
  MString flagArgumentString(const char* flagName, unsigned int index,
                             MStatus* ReturnStatus = nullptr) const;
  // The values of use `useIndex` of a (multi-use) flag, appended to `args`.
  MStatus getFlagArgumentList(const char* flagName, unsigned int useIndex, MArgList& args) const;
  // Where use `useIndex` of the flag stands in the original argument list.
  MStatus getFlagArgumentPosition(const char* flagName, unsigned int useIndex,
                                  unsigned int& position) const;

  MStatus getCommandArgument(unsigned int index, bool& result) const;
  MStatus getCommandArgument(unsigned int index, int& result) const;
  MStatus getCommandArgument(unsigned int index, double& result) const;
  MStatus getCommandArgument(unsigned int index, MString& result) const;
  bool commandArgumentBool(unsigned int index, MStatus* ReturnStatus = nullptr) const;
  int commandArgumentInt(unsigned int index, MStatus* ReturnStatus = nullptr) const;
  double commandArgumentDouble(unsigned int index, MStatus* ReturnStatus = nullptr) const;
  MString commandArgumentString(unsigned int index, MStatus* ReturnStatus = nullptr) const;

  // The objects as written.
  MStatus getObjects(MStringArray& result) const;

 protected:
  const host::detail::ArgParserData* data() const { return d_.get(); }

 private:
  std::shared_ptr<host::detail::ArgParserData> d_;
};
