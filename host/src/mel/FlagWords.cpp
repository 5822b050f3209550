// Flag recognition and the wording of flag mistakes, shared by the host's argument parsers.
#include "mel/FlagWords.h"

#include <cctype>

namespace host::mel::flagwords {
namespace {

// Lengths must agree first, so an abbreviation such as "que" does not match "query".
bool same(std::string_view a, std::string_view b, bool anyCase) {
  if (a.size() != b.size()) return false;
  if (!anyCase) return a == b;
  // tolower is undefined for negative values other than EOF, hence the casts: a plain char may be
  // signed.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string quoted(std::string_view written) { return "'-" + std::string(written) + "'"; }

}  // namespace

// The length test comes before word[1] is read, so a lone "-" is rejected without reading past its
// end.
bool looksLikeFlag(std::string_view word) {
  return word.size() > 1 && word[0] == '-' && std::isalpha(static_cast<unsigned char>(word[1]));
}

// Strips one dash only, so "--q" gives "-q". The result is a view into the caller's characters and
// must not outlive them.
std::string_view nameOf(std::string_view word) {
  return !word.empty() && word[0] == '-' ? word.substr(1) : word;
}

// The emptiness tests matter because same() finds two empty strings equal; without them a flag
// lacking a short name would match an empty `written`.
bool names(std::string_view shortName, std::string_view longName, std::string_view written,
           bool anyCase) {
  return (!shortName.empty() && same(shortName, written, anyCase)) ||
         (!longName.empty() && same(longName, written, anyCase));
}

bool isQueryFlag(std::string_view written, bool anyCase) {
  return names("q", "query", written, anyCase);
}

bool isEditFlag(std::string_view written, bool anyCase) {
  return names("e", "edit", written, anyCase);
}

std::string_view valueWord(ValueKind kind) {
  switch (kind) {
    case ValueKind::Int: return "an int";
    case ValueKind::Unsigned: return "an unsigned int";
    case ValueKind::Number: return "a number";
    case ValueKind::String: return "a string";
    case ValueKind::Bool: return "on, off, true, false, 1 or 0";
    case ValueKind::Any: return "a value";
  }
  // Reached only by a value outside the enumerators, since every listed kind returns from the
  // switch.
  return "a value";
}

std::string unknownFlag(std::string_view written) { return "invalid flag " + quoted(written); }

std::string usedTwice(std::string_view written) {
  return "flag " + quoted(written) + " can only be used once";
}

std::string notInMode(std::string_view written, std::string_view mode) {
  return "flag " + quoted(written) + " is not valid in " + std::string(mode) + " mode";
}

std::string missingValue(std::string_view written, ValueKind kind) {
  return "flag " + quoted(written) + " needs " + std::string(valueWord(kind));
}

// Builds on missingValue, so wrongValue("r", ValueKind::Int, "'abc'") reads "flag '-r' needs an
// int, not 'abc'".
std::string wrongValue(std::string_view written, ValueKind kind, std::string_view given) {
  return missingValue(written, kind) + ", not " + std::string(given);
}

std::string queryWithEdit() { return "query and edit modes cannot be combined"; }

}  // namespace host::mel::flagwords
