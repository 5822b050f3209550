// Flag words as both of the host's argument parsers read them (the MEL command table and the
// API's MArgParser): what counts as a flag, how a written name matches a flag, and how each
// mistake with a flag is worded, so the same mistake reads the same through either.
#pragma once

#include <string>
#include <string_view>

namespace host::mel::flagwords {

// "-name" whose name starts with a letter; "-5", "-.5" and "-" are values.
bool looksLikeFlag(std::string_view word);
// The name of a flag word without its '-'; the word itself when it has none.
std::string_view nameOf(std::string_view word);
// Whether `written` (without '-') names the flag with these names; empty names match nothing.
bool names(std::string_view shortName, std::string_view longName, std::string_view written,
           bool anyCase = false);
// Whether `written` is the query flag (-q, -query) or the edit flag (-e, -edit).
bool isQueryFlag(std::string_view written, bool anyCase = false);
bool isEditFlag(std::string_view written, bool anyCase = false);

// The kinds of value a flag takes, as the messages name them.
enum class ValueKind { Int, Unsigned, Number, String, Bool, Any };
std::string_view valueWord(ValueKind kind);

// The mistakes, worded once. `written` is the flag's name as the caller wrote it (without '-'),
// `given` the offending value as it should be quoted ('abc', "abc" or 3.5).
std::string unknownFlag(std::string_view written);
std::string usedTwice(std::string_view written);
std::string notInMode(std::string_view written, std::string_view mode);
std::string missingValue(std::string_view written, ValueKind kind);
std::string wrongValue(std::string_view written, ValueKind kind, std::string_view given);
std::string queryWithEdit();

}  // namespace host::mel::flagwords
