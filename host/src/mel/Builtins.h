// The language's built-in functions (print, string and math helpers, timerX, about …), registered
// as commands. catch, clear, eval, size, source and tokenize live in the evaluator.
#pragma once

#include "mel/CommandTable.h"

namespace host::mel::detail {

void registerBuiltins(CommandTable& table);

}  // namespace host::mel::detail
