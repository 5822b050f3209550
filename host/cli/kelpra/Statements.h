// Deciding when the interactive prompt has read a complete piece of MEL to run.
#pragma once

#include <string_view>

namespace kelpra {

// True when `text` ends a statement: every bracket, string and block comment that was opened is
// closed again, and the last thing that is not blank or a comment is ';' or '}'.
bool endsCompleteStatement(std::string_view text);

}  // namespace kelpra
