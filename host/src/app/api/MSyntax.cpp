// MSyntax: building a command's syntax description.
#include <maya/MSyntax.h>

#include "app/api/FlagName.h"

using host::detail::stripDash;

namespace {

// Collects flags, argument types and object limits into a syntax description, checking each
// request before storing it. Failures come back as kInvalidParameter through this helper and leave
// the description unchanged. A flag must be added with addFlag before makeFlagMultiUse or
// makeFlagQueryWithFullArgs can find it. The calls that set object limits keep the minimum no
// larger than the maximum.
MStatus fail(const std::string& why) { return MStatus(MS::kInvalidParameter, MString(why)); }

}  // namespace

// Accepts a short or long name, with or without its dash; a name that is empty after stripping
// matches nothing. The pointer leads into flags_, so a later addFlag may invalidate it.
const MSyntax::Flag* MSyntax::findFlag(const char* name) const {
  const std::string n = stripDash(name);
  if (n.empty()) return nullptr;
  for (const Flag& f : flags_)
    if (host::mel::flagwords::names(f.shortName, f.longName, n)) return &f;
  return nullptr;
}

MSyntax::Flag* MSyntax::findFlagMutable(const char* name) {
  // Shares the const lookup; the cast only restores the write access this non-const method already
  // has.
  return const_cast<Flag*>(findFlag(name));
}

MStatus MSyntax::addFlag(const char* shortName, const char* longName, MArgType a1, MArgType a2,
                         MArgType a3, MArgType a4, MArgType a5, MArgType a6) {
  Flag f;
  f.shortName = stripDash(shortName);
  f.longName = stripDash(longName);
  if (f.shortName.empty() && f.longName.empty()) return fail("a flag needs a name");
  // A single name fills both fields, so stored flags have two non-empty names: "-f" alone is kept
  // as "f" and "f".
  if (f.shortName.empty()) f.shortName = f.longName;
  if (f.longName.empty()) f.longName = f.shortName;
  // Both names are looked up against short and long names alike, so a new short name cannot repeat
  // an existing long one.
  if (findFlag(f.shortName.c_str()) || findFlag(f.longName.c_str()))
    return fail("flag -" + f.shortName + " / -" + f.longName + " is already defined");
  // The first kNoArg ends the list, so (kLong, kNoArg, kDouble) stores just kLong. Types gather in
  // the local flag, and an invalid one returns before flags_ is touched.
  for (MArgType t : {a1, a2, a3, a4, a5, a6}) {
    if (t == kNoArg) break;
    if (t <= kNoArg || t >= kLastArgType) return fail("invalid argument type for -" + f.longName);
    f.args.push_back(t);
  }
  flags_.push_back(std::move(f));
  return MStatus();
}

MStatus MSyntax::makeFlagMultiUse(const char* flagName) {
  Flag* f = findFlagMutable(flagName);
  if (!f) return fail("no flag " + std::string(flagName ? flagName : ""));
  f->multiUse = true;
  return MStatus();
}

MStatus MSyntax::makeFlagQueryWithFullArgs(const char* flagName, bool isOptional) {
  Flag* f = findFlagMutable(flagName);
  if (!f) return fail("no flag " + std::string(flagName ? flagName : ""));
  f->queryFullArgs = true;
  f->queryArgsOptional = isOptional;
  return MStatus();
}

MStatus MSyntax::addArg(MArgType argType) {
  // Here kNoArg is refused, whereas addFlag takes it as the end of its list.
  if (argType <= kNoArg || argType >= kLastArgType) return fail("invalid command argument type");
  commandArgs_.push_back(argType);
  return MStatus();
}

MStatus MSyntax::setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects) {
  // UINT_MAX is the largest unsigned value, so the maximum check in the other overload cannot
  // fail.
  return setObjectType(objectFormat, minimumObjects, UINT_MAX);
}

MStatus MSyntax::setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects,
                               unsigned int maximumObjects) {
  if (objectFormat <= kInvalidObjectFormat || objectFormat >= kLastObjectFormat)
    return fail("invalid object format");
  // Equal limits are allowed and ask for an exact number of objects.
  if (minimumObjects > maximumObjects) return fail("minimum objects exceed the maximum");
  objectFormat_ = objectFormat;
  minObjects_ = minimumObjects;
  maxObjects_ = maximumObjects;
  return MStatus();
}

MStatus MSyntax::setMinObjects(unsigned int minimumObjects) {
  // Checked against the maximum currently stored, so order matters when raising both. Going from
  // 1..2 to 4..6 needs setMaxObjects(6) first, because setMinObjects(4) would fail while the
  // maximum is 2.
  if (minimumObjects > maxObjects_) return fail("minimum objects exceed the maximum");
  minObjects_ = minimumObjects;
  return MStatus();
}

MStatus MSyntax::setMaxObjects(unsigned int maximumObjects) {
  if (maximumObjects < minObjects_) return fail("maximum objects below the minimum");
  maxObjects_ = maximumObjects;
  return MStatus();
}

void MSyntax::useSelectionAsDefault(bool useSelection) { useSelection_ = useSelection; }
