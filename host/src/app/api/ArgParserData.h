// What MArgParser keeps of a parsed invocation (shared with MArgDatabase).
#pragma once

#include <maya/MArgList.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

#include <string>
#include <vector>

namespace host::detail {

struct ArgParserData {
  struct FlagUse {
    size_t flag = 0;            // index into syntax.flags()
    MArgList values;            // converted to the flag's types
    unsigned int position = 0;  // index of the flag in the original arguments
  };

  MSyntax syntax;
  bool query = false;
  bool edit = false;
  std::vector<FlagUse> uses;
  MArgList commandArgs;
  MStringArray objects;
};

}  // namespace host::detail
