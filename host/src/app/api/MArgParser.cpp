// MArgParser: checks an argument list against a syntax and keeps the result.
#include <maya/MArgParser.h>

#include <string>

#include "app/api/ArgParserData.h"
#include "app/api/FlagName.h"
#include "mel/FlagWords.h"

using host::detail::ArgParserData;
using host::detail::stripDash;

namespace {

namespace flagwords = host::mel::flagwords;

// A text argument that is a flag word (see flagwords::looksLikeFlag).
bool isFlagLike(const MArgList::Arg* a) {
  // The null check covers an index with no argument behind it. Only text can be a flag word, so an
  // argument stored as the number -5 is not taken for one.
  return a && a->kind == MArgList::Kind::String && flagwords::looksLikeFlag(a->s.asStdString());
}

// Picks the word family for error messages. Distances, angles and times count as plain numbers,
// and a type not listed falls to String, so the grouping has to stay in step with convertInto().
flagwords::ValueKind kindOf(MSyntax::MArgType t) {
  using flagwords::ValueKind;
  switch (t) {
    case MSyntax::kBoolean: return ValueKind::Bool;
    case MSyntax::kLong: return ValueKind::Int;
    case MSyntax::kUnsigned: return ValueKind::Unsigned;
    case MSyntax::kDouble:
    case MSyntax::kDistance:
    case MSyntax::kAngle:
    case MSyntax::kTime: return ValueKind::Number;
    default: return ValueKind::String;
  }
}

std::string typeText(MSyntax::MArgType t) { return std::string(flagwords::valueWord(kindOf(t))); }

// A value as the flag messages quote it.
std::string quotedValue(const MArgList& args, unsigned int index) {
  // Text is put in single quotes and other kinds are left bare, so a message shows 'abc' for text
  // but 5 for a number.
  const MArgList::Arg* a = args.at(index);
  const std::string text = args.asString(index).asStdString();
  return a && a->kind == MArgList::Kind::String ? "'" + text + "'" : text;
}

// Appends argument `index` of `args` to `out` as a T (stored as a Stored).
template <class T, class Stored = T>
MStatus copyAs(const MArgList& args, unsigned int index, MArgList& out) {
  // The value is appended only after get() succeeds, so a failed conversion leaves `out` as it was
  // and the caller can still quote the original argument.
  T v;
  MStatus s = args.get(index, v);
  if (s) out.addArg(static_cast<Stored>(v));
  return s;
}

// Converts argument `index` of `args` to type t and appends it to `out`.
MStatus convertInto(const MArgList& args, unsigned int index, MSyntax::MArgType t, MArgList& out) {
  // Distances, angles and times share the double case with no unit handling here. kUnsigned is
  // read as unsigned int but stored as an int, hence the second template argument.
  switch (t) {
    case MSyntax::kBoolean: return copyAs<bool>(args, index, out);
    case MSyntax::kLong: return copyAs<int>(args, index, out);
    case MSyntax::kUnsigned: return copyAs<unsigned int, int>(args, index, out);
    case MSyntax::kDouble:
    case MSyntax::kDistance:
    case MSyntax::kAngle:
    case MSyntax::kTime: return copyAs<double>(args, index, out);
    default: return copyAs<MString>(args, index, out);
  }
}

MStatus failure(const std::string& text) { return MStatus(MS::kFailure, MString(text)); }

MString argText(const MArgList& args, unsigned int index) { return args.asString(index); }

// The mode comes first, wherever -q / -e are written.
MStatus readMode(const MArgList& args, ArgParserData& d) {
  const MSyntax& syn = d.syntax;
  // The whole list is scanned before any flag is read, because valuesToTake() needs to know the
  // mode: in "-w -q" the query flag comes after the flag whose values it makes optional.
  for (unsigned int i = 0; i < args.length(); ++i) {
    const MArgList::Arg* a = args.at(i);
    // A flag the syntax itself declares wins over the mode meaning, so a syntax with its own "q"
    // flag does not switch to query mode through it.
    if (!isFlagLike(a) || syn.findFlag(a->s.asChar())) continue;
    const std::string name(flagwords::nameOf(a->s.asStdString()));
    if (syn.canQuery() && flagwords::isQueryFlag(name)) d.query = true;
    if (syn.canEdit() && flagwords::isEditFlag(name)) d.edit = true;
  }
  // The two modes exclude each other. This check runs after the scan, so the order in which they
  // are written makes no difference.
  if (d.query && d.edit) return failure(flagwords::queryWithEdit());
  return MStatus();
}

// How many values the flag at `i` takes: all of them, or in query mode only when all of them
// are written (fails when the syntax requires them there).
MStatus valuesToTake(const MArgList& args, unsigned int i, const MSyntax::Flag& flag,
                     const std::string& name, bool query, unsigned int& take) {
  // Outside query mode the full count is returned without looking at the list; readFlag() then
  // reports a value that is missing.
  const unsigned int want = static_cast<unsigned int>(flag.args.size());
  take = want;
  if (!query) return MStatus();
  unsigned int avail = 0;
  // Counts the values really written after the flag, stopping at the wanted number, the end of the
  // list or the next flag word. In query mode a flag word ends the count even for a text value.
  while (avail < want && i + 1 + avail < args.length() && !isFlagLike(args.at(i + 1 + avail)))
    ++avail;
  const bool required = flag.queryFullArgs && !flag.queryArgsOptional;
  // The index avail is within flag.args because avail < want, and it names the first value that is
  // missing.
  if (avail < want && required)
    return failure(flagwords::missingValue(name, kindOf(flag.args[avail])) + " in query mode");
  // It is all or nothing: a flag with two values, queried with only one written, takes 0. That
  // written value is then left for parse() to collect as a positional argument.
  take = avail == want ? want : 0;
  return MStatus();
}

// The flag word at `i` and its values; `i` moves to the last value taken.
MStatus readFlag(const MArgList& args, unsigned int& i, ArgParserData& d) {
  // Flag and index must come from the same syntax object, the one held in `d`, since the index is
  // worked out from the position of `flag` inside flags().
  const MSyntax& syn = d.syntax;
  const std::string name(flagwords::nameOf(args.at(i)->s.asStdString()));
  const MSyntax::Flag* flag = syn.findFlag(name.c_str());
  if (!flag) {
    // Query and edit words are not in the syntax's flag list, but readMode() has already noted
    // them, so they pass here without a use and without values.
    const bool modeFlag = (syn.canQuery() && flagwords::isQueryFlag(name)) ||
                          (syn.canEdit() && flagwords::isEditFlag(name));
    return modeFlag ? MStatus() : failure(flagwords::unknownFlag(name));
  }
  // Storing the index instead of the written name lets every name of one flag count as the same
  // flag, both in the repeat check below and in usesOf().
  const size_t flagIndex = static_cast<size_t>(flag - syn.flags().data());
  if (!flag->multiUse) {
    for (const auto& u : d.uses)
      if (u.flag == flagIndex) return failure(flagwords::usedTwice(name));
  }
  // The use is built locally and added to d.uses only once its values have all converted.
  ArgParserData::FlagUse use;
  use.flag = flagIndex;
  use.position = i;
  unsigned int take = 0;
  if (MStatus s = valuesToTake(args, i, *flag, name, d.query, take); !s) return s;
  for (unsigned int k = 0; k < take; ++k) {
    const unsigned int at = i + 1 + k;
    // A value for a text flag may itself look like a flag ("-name -x"); numbers may be
    // negative. Anything else that looks like a flag means the value is missing.
    if (at >= args.length() || (isFlagLike(args.at(at)) && flag->args[k] != MSyntax::kString))
      return failure(flagwords::missingValue(name, kindOf(flag->args[k])));
    // Each value is converted to the declared type as it is stored, so the getters read from
    // use.values and not from the raw argument list.
    if (!convertInto(args, at, flag->args[k], use.values))
      return failure(flagwords::wrongValue(name, kindOf(flag->args[k]), quotedValue(args, at)));
  }
  // With the flag at index 2 and two values taken, i becomes 4, and the loop in parse() goes on at
  // 5. With no values taken, i stays on the flag word.
  i += take;
  d.uses.push_back(std::move(use));
  return MStatus();
}

// The arguments that are not flags: the command arguments first, then the objects.
MStatus readPositional(const MArgList& args, const std::vector<unsigned int>& positional,
                       ArgParserData& d) {
  // `positional` holds indices into `args`, not values. With two command argument types and five
  // positional arguments, the first two are converted and the other three become objects.
  const auto& cmdTypes = d.syntax.commandArgs();
  // This check also guards positional[k] in the loop below, which runs over the declared types.
  if (positional.size() < cmdTypes.size())
    return failure("Expected " + std::to_string(cmdTypes.size()) + " command argument(s), got " +
                   std::to_string(positional.size()));
  for (size_t k = 0; k < cmdTypes.size(); ++k) {
    // Command arguments are matched by order alone. The message counts them from 1 while the loop
    // counts from 0.
    MStatus s = convertInto(args, positional[k], cmdTypes[k], d.commandArgs);
    if (!s)
      return failure("Command argument " + std::to_string(k + 1) + ": expected " +
                     typeText(cmdTypes[k]) + ", got '" +
                     argText(args, positional[k]).asStdString() + "'");
  }
  // What is left is kept as text, whatever its kind, and checkObjects() then decides whether
  // objects are allowed at all.
  for (size_t k = cmdTypes.size(); k < positional.size(); ++k)
    d.objects.append(argText(args, positional[k]));
  return MStatus();
}

// The number of objects against what the syntax allows.
MStatus checkObjects(const ArgParserData& d) {
  const MSyntax& syn = d.syntax;
  const unsigned int count = d.objects.length();
  // A syntax without objects rejects the first leftover argument by name and does not look at the
  // minimum and maximum.
  if (syn.objectFormat() == MSyntax::kNone || syn.objectFormat() == MSyntax::kInvalidObjectFormat) {
    if (count > 0) return failure("Unexpected argument '" + d.objects[0].asStdString() + "'");
    return MStatus();
  }
  // The selection itself is not read here. An empty object list merely gets past the minimum when
  // the syntax falls back on the selection: with a minimum of 1, zero objects are accepted in that
  // case.
  bool fromSelection =
      count == 0 && syn.selectionAsDefault() && syn.objectFormat() == MSyntax::kSelectionList;
  // Both limits are inclusive, so with a maximum of 2 two objects pass and a third fails.
  if (count > syn.maxObjects())
    return failure("Too many objects: " + std::to_string(count) + " given, at most " +
                   std::to_string(syn.maxObjects()) + " allowed");
  if (!fromSelection && count < syn.minObjects())
    return failure("Too few objects: " + std::to_string(count) + " given, at least " +
                   std::to_string(syn.minObjects()) + " needed");
  return MStatus();
}

// Runs the parse; fills d or returns the reason.
MStatus parse(const MArgList& args, ArgParserData& d) {
  // The order matters: the mode decides how many values a flag takes, the flags decide which
  // arguments remain as positional ones, and only those can be split into command arguments and
  // objects.
  if (MStatus s = readMode(args, d); !s) return s;
  std::vector<unsigned int> positional;
  for (unsigned int i = 0; i < args.length(); ++i) {
    if (!isFlagLike(args.at(i))) {
      positional.push_back(i);
      continue;
    }
    // readFlag() takes `i` by reference and moves it past the values it used, so they are not seen
    // again as positional arguments.
    if (MStatus s = readFlag(args, i, d); !s) return s;
  }
  if (MStatus s = readPositional(args, positional, d); !s) return s;
  return checkObjects(d);
}

// The message writes its own dash, so stripDash() is applied to the caller's name first.
MStatus notSet(const char* flagName) {
  return MStatus(MS::kFailure, MString("flag -" + stripDash(flagName) + " was not given"));
}

}  // namespace

// d_ is created here too, because the getters dereference it without a check.
MArgParser::MArgParser() : d_(std::make_shared<ArgParserData>()) {}

MArgParser::MArgParser(const MSyntax& syntax, const MArgList& args, MStatus* ReturnStatus)
    : d_(std::make_shared<ArgParserData>()) {
  // The syntax has to be in place before parse(), which reads it from the data object and not from
  // a parameter.
  d_->syntax = syntax;
  MStatus s = parse(args, *d_);
  // parse() fills the object step by step, so a failure can leave some flags recorded. Starting
  // again with just the syntax makes a failed parser report no flags, arguments or objects, while
  // isFlagSet() can still tell known names from unknown ones.
  if (!s) {
    d_ = std::make_shared<ArgParserData>();
    d_->syntax = syntax;
  }
  if (ReturnStatus) *ReturnStatus = s;
}

MArgParser::~MArgParser() = default;

namespace {

// The uses of a flag (by any of its names) in order.
std::vector<const ArgParserData::FlagUse*> usesOf(const ArgParserData& d, const char* flagName) {
  // The pointers refer to elements of d.uses and hold only while that vector is unchanged. A name
  // the syntax does not know gives an empty list, the same as a flag that was not used.
  std::vector<const ArgParserData::FlagUse*> out;
  const MSyntax::Flag* f = d.syntax.findFlag(flagName);
  if (!f) return out;
  const size_t idx = static_cast<size_t>(f - d.syntax.flags().data());
  for (const auto& u : d.uses)
    if (u.flag == idx) out.push_back(&u);
  return out;
}

template <class T>
MStatus flagArg(const ArgParserData& d, const char* flagName, unsigned int index, T& result) {
  // Reads from the first use only, and `index` counts the values within that use. Later uses of a
  // repeatable flag are reached through getFlagArgumentList().
  auto uses = usesOf(d, flagName);
  if (uses.empty()) return notSet(flagName);
  return uses.front()->values.get(index, result);
}

// The flag's argument, or T's zero value when it cannot be had; the status goes to *st.
template <class T>
T flagArgOrZero(const ArgParserData& d, const char* flagName, unsigned int index, MStatus* st) {
  // T{} is returned again on failure, so the result does not depend on what get() may have left in
  // v.
  T v{};
  MStatus s = flagArg(d, flagName, index, v);
  if (st) *st = s;
  return s ? v : T{};
}

}  // namespace

// The return value says whether the flag was used, the status whether the syntax knows it. A known
// flag that was not written gives false with a success status.
bool MArgParser::isFlagSet(const char* flagName, MStatus* ReturnStatus) const {
  if (ReturnStatus) {
    *ReturnStatus = d_->syntax.findFlag(flagName)
                        ? MStatus()
                        : MStatus(MS::kInvalidParameter,
                                  MString("no flag -" + stripDash(flagName) + " in the syntax"));
  }
  return !usesOf(*d_, flagName).empty();
}

bool MArgParser::isEdit(MStatus* ReturnStatus) const {
  if (ReturnStatus) *ReturnStatus = MStatus();
  // Never true together with isQuery(): a list with both modes fails to parse, and the constructor
  // then resets the data.
  return d_->edit;
}

bool MArgParser::isQuery(MStatus* ReturnStatus) const {
  if (ReturnStatus) *ReturnStatus = MStatus();
  return d_->query;
}

// Counts distinct flags, not uses: one flag written three times and another written once give 2.
// numberOfFlagUses() gives the 3.
unsigned int MArgParser::numberOfFlagsUsed() const {
  std::vector<size_t> seen;
  for (const auto& u : d_->uses) {
    bool dup = false;
    for (size_t s : seen) dup = dup || s == u.flag;
    if (!dup) seen.push_back(u.flag);
  }
  return static_cast<unsigned int>(seen.size());
}

unsigned int MArgParser::numberOfFlagUses(const char* flagName) const {
  return static_cast<unsigned int>(usesOf(*d_, flagName).size());
}

// The overloads differ only in the type read. `i` is the zero-based value index in the flag's
// first use, and a flag that was not given yields MS::kFailure.
MStatus MArgParser::getFlagArgument(const char* f, unsigned int i, bool& r) const {
  return flagArg(*d_, f, i, r);
}
MStatus MArgParser::getFlagArgument(const char* f, unsigned int i, int& r) const {
  return flagArg(*d_, f, i, r);
}
MStatus MArgParser::getFlagArgument(const char* f, unsigned int i, unsigned int& r) const {
  return flagArg(*d_, f, i, r);
}
MStatus MArgParser::getFlagArgument(const char* f, unsigned int i, double& r) const {
  return flagArg(*d_, f, i, r);
}
MStatus MArgParser::getFlagArgument(const char* f, unsigned int i, MString& r) const {
  return flagArg(*d_, f, i, r);
}

// Returns false when the value cannot be had, so `st` is needed to tell that from a stored false.
// The int, double and string versions do the same with 0, 0.0 and an empty string.
bool MArgParser::flagArgumentBool(const char* f, unsigned int i, MStatus* st) const {
  return flagArgOrZero<bool>(*d_, f, i, st);
}

int MArgParser::flagArgumentInt(const char* f, unsigned int i, MStatus* st) const {
  return flagArgOrZero<int>(*d_, f, i, st);
}

double MArgParser::flagArgumentDouble(const char* f, unsigned int i, MStatus* st) const {
  return flagArgOrZero<double>(*d_, f, i, st);
}

MString MArgParser::flagArgumentString(const char* f, unsigned int i, MStatus* st) const {
  return flagArgOrZero<MString>(*d_, f, i, st);
}

// `useIndex` selects the occurrence from 0, so for a flag written twice 0 and 1 are valid and 2
// fails. The values are appended with the kind they were stored in, and `args` is not cleared
// first.
MStatus MArgParser::getFlagArgumentList(const char* f, unsigned int useIndex,
                                        MArgList& args) const {
  auto uses = usesOf(*d_, f);
  if (useIndex >= uses.size()) return notSet(f);
  const MArgList& v = uses[useIndex]->values;
  for (unsigned int k = 0; k < v.length(); ++k) args.append(*v.at(k));
  return MStatus();
}

MStatus MArgParser::getFlagArgumentPosition(const char* f, unsigned int useIndex,
                                            unsigned int& position) const {
  auto uses = usesOf(*d_, f);
  if (useIndex >= uses.size()) return notSet(f);
  // This is the index of the flag word itself in the list given to the constructor: in "a -x 3"
  // the flag -x is at 1.
  position = uses[useIndex]->position;
  return MStatus();
}

// `i` counts from 0 among the command arguments alone, without flags and objects. The values were
// already converted to the syntax's types by readPositional().
MStatus MArgParser::getCommandArgument(unsigned int i, bool& r) const {
  return d_->commandArgs.get(i, r);
}
MStatus MArgParser::getCommandArgument(unsigned int i, int& r) const {
  return d_->commandArgs.get(i, r);
}
MStatus MArgParser::getCommandArgument(unsigned int i, double& r) const {
  return d_->commandArgs.get(i, r);
}
MStatus MArgParser::getCommandArgument(unsigned int i, MString& r) const {
  return d_->commandArgs.get(i, r);
}

// Reads the same stored list as getCommandArgument(), but hands back the value directly and passes
// `st` on for the outcome.
bool MArgParser::commandArgumentBool(unsigned int i, MStatus* st) const {
  return d_->commandArgs.asBool(i, st);
}
int MArgParser::commandArgumentInt(unsigned int i, MStatus* st) const {
  return d_->commandArgs.asInt(i, st);
}
double MArgParser::commandArgumentDouble(unsigned int i, MStatus* st) const {
  return d_->commandArgs.asDouble(i, st);
}
MString MArgParser::commandArgumentString(unsigned int i, MStatus* st) const {
  return d_->commandArgs.asString(i, st);
}

MStatus MArgParser::getObjects(MStringArray& result) const {
  // Assignment replaces what the caller's array held. After a failed parse the result is an empty
  // array.
  result = d_->objects;
  return MStatus();
}
