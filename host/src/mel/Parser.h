// The MEL parser: source text to a syntax tree, collecting every syntax error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kelpra/Limits.h>

#include "mel/Ast.h"

namespace host::mel {

struct SyntaxError {
  int line = 1;
  std::string message;
};

struct ParseResult {
  Program program;
  std::vector<SyntaxError> errors;  // empty when the text parsed
  bool ok() const { return errors.empty(); }
};

struct ParseLimits {
  int maxDepth = kelpra::limits::kMelParseDepth;  // nesting of blocks, parentheses, unary operators
  int maxExprHeight = kelpra::limits::kMelExpressionHeight;  // depth of one expression tree
  int maxErrors = 50;                                        // stop reporting after this many
};

// Parses a whole text. After an error the parser skips to the next ';' or '}' and goes on, so one
// run reports every syntax error. Procs keep `sourceName` for messages.
ParseResult parse(std::string_view source, const std::string& sourceName = {},
                  const ParseLimits& limits = {});

}  // namespace host::mel
