// The STHeightMap flags as rows and the parser that reads them.
#include "image/STHeightMapArgs.h"

#include <maya/MPxCommand.h>

#include <array>
#include <variant>

namespace {

using A = STHeightMapArgs;
using Mode = A::Mode;

// What a flag reads after its name, and how far it moves the walk.
enum class Kind {
  kInt,       // one integer
  kDouble,    // one double
  kBool,      // one boolean
  kFile,      // one file name of at least two characters; sets the row's mode
  kFilePair,  // the input, then the output file name; convert mode; takes two places
  kMeshNode,  // a node name for the mesh list; an unreadable one is skipped
  kCrop,      // width, height, x, y; takes four places
  kSmooth,    // radius, then weight (1 when unreadable); takes two places
};

// The field a flag of one value fills; none for flags that are accepted and have no effect.
using Field = std::variant<std::monostate, int A::*, double A::*, bool A::*, MString A::*>;

// One row of the table: the names that select it, the reader that takes its values and where they
// go. A new flag needs only a row here when an existing kind fits its values.
struct Flag {
  // Only the argument is lowered before the comparison, so a name with a capital here would never
  // match. Rows with fewer than four names leave null pointers at the end, which findFlag skips.
  std::array<const char*, 4> names;  // lower case
  Kind kind;
  // The member's type has to agree with the kind: readValue silently drops the value on a
  // mismatch, while std::get in readFile throws.
  Field field;
  // For kMeshNode this appears when the name was read but could not be added to the list.
  const char* error;  // shown when the flag's values cannot be read
  // Only the file kinds copy this into the arguments, so the other rows can leave it out.
  Mode mode = Mode::Import;
};

// In the order they are compared.
constexpr Flag kFlags[] = {
    {{"-imagedepth", "-imd", "-bitdepth", "-bd"},
     Kind::kInt,
     &A::bitDepth,
     "HeightMapImport/Export: Error parsing arguments, \"-imageDepth\" flag with no integer?"},
    {{"-open", "-o", "-import"},
     Kind::kFile,
     &A::inputFile,
     "Syntax error in STHeightMap: \"-fileOpen\" flag found with no filename.",
     Mode::Import},
    {{"-save", "-s", "-export"},
     Kind::kFile,
     &A::outputFile,
     "Syntax error in STHeightMap: \"-fileSave\" flag found with no filename.",
     Mode::Export},
    {{"-convertimage", "-cim", "-convert"},
     Kind::kFilePair,
     {},
     "Syntax error in STHeightMap: \"-convertImage\" flag found with no input / output "
     "filenames.",
     Mode::Convert},
    {{"-mn", "-meshnode"}, Kind::kMeshNode, {}, "HeightMapImport/Export: No mesh supplied."},
    {{"-mw", "-meshwidth"},
     Kind::kInt,
     {},
     "HeightMapImport: Error parsing arguments, \"-width\" flag with no integer?"},
    {{"-mh", "-meshheight"},
     Kind::kInt,
     {},
     "HeightMapImport: Error parsing arguments, \"-height\" flag with no integer?"},
    {{"-siw", "-saveimagewidth", "-exportwidth", "-ew"},
     Kind::kInt,
     &A::width,
     "HeightMapExport: Error parsing arguments, \"-exportWidth\" flag with no integer?"},
    {{"-sih", "-saveimageheight", "-exportheight", "-eh"},
     Kind::kInt,
     &A::height,
     "HeightMapExport: Error parsing arguments, \"-exportHeight\" flag with no integer?"},
    {{"-crop", "-cropimage", "-ci"},
     Kind::kCrop,
     {},
     "HeightMapExport: Error parsing arguments, \"-crop\" flag needs four intergers "
     "(width, height, topLeftCornerX, topLeftCornerY)."},
    {{"-exportchannels", "-ech", "-savechannels", "-sch"},
     Kind::kInt,
     &A::channels,
     "HeightMapExport: Error parsing arguments, \"-imageChannels\" flag with no integer?"},
    {{"-asciipgm", "-ascii", "-ap"},
     Kind::kBool,
     &A::asciiPnm,
     "HeightMapExport: Error parsing arguments, \"-asciiPGM\" flag with no boolean?"},
    {{"-rmin", "-rangemin", "-heightmin", "-hmin"},
     Kind::kDouble,
     &A::rangeMin,
     "HeightMapExport: Error parsing arguments, \"-rangeMin\" flag with no float?"},
    {{"-rmax", "-rangemax", "-heightmax", "-hmax"},
     Kind::kDouble,
     &A::rangeMax,
     "HeightMapExport: Error parsing arguments, \"-rangeMax\" flag with no float?"},
    {{"-planesize", "-ps"},
     Kind::kDouble,
     {},
     "HeightMapImport: Error parsing arguments, \"-planeSize\" flag with no float?"},
    {{"-hscale", "-hs", "-heightscale"},
     Kind::kDouble,
     &A::heightScale,
     "HeightMapImport/Export: Error parsing arguments, \"-heightScale\" flag with no float?"},
    {{"-pixelinterp", "-pi", "-in", "-interp"},
     Kind::kInt,
     &A::interpMode,
     "HeightMapImport: Error parsing arguments, \"-interpMode\" flag with no integer?"},
    {{"-smoothvtx", "-sv", "-av", "-averagevtx"},
     Kind::kSmooth,
     {},
     "HeightMapImport: Error parsing arguments, \"-averageVtx\" flag missing both values?"},
};

const char* const kInvalidFileName = "Error in STHeightMap: invalid filename.";

// Returns the status it was given, so a caller can report and fail in one statement, and the
// host's own status can be passed through instead of kFailure.
MStatus showError(const char* text, MStatus status = MS::kFailure) {
  MPxCommand::displayError(text);
  return status;
}

MStatus showUsage() {
  MString usage("Syntax: \"STHeightMap -imd [imageBitDepth] ");
  usage += "-f [imageFileName] -mn [meshNode] -mw [meshVertexCountWidth] ";
  usage += "-mh [meshVertexCountHeight] -s [heightScale] -in [pixelInterpolationMode]\"";
  MPxCommand::displayError(usage);
  MPxCommand::displayError(
      "(eg: STHeightMap -imd 8 -f \"C:\\hm.tga\" -mn pPlane1 -mw 100 -mh 100 -s 1.0 -inm 1");
  return MS::kFailure;
}

// Null means the argument is no known flag. The first matching row wins, so a name repeated in a
// later row would never be reached. The pointer refers to the static table and stays valid.
const Flag* findFlag(const MString& argument) {
  const MString lower = argument.toLowerCase();
  for (const Flag& flag : kFlags)
    for (const char* name : flag.names)
      if (name && lower == name) return &flag;
  return nullptr;
}

// Each reader takes the values after the flag at index i and moves i to the last one it takes.

template <class T>
MStatus readValue(const Flag& flag, const MArgList& args, unsigned& i, A& a) {
  // Read into a local first, so a failed read leaves the field at its earlier value.
  T v{};
  if (!args.get(i + 1, v)) return showError(flag.error);
  // Rows without a field hold monostate, so get_if gives null and the value is dropped. It is
  // still read and stepped over: "-mw" without an integer fails like any other integer flag.
  if (const auto* field = std::get_if<T A::*>(&flag.field)) a.*(*field) = v;
  // Leaves i on the value, and the loop in parse adds the last step: a flag at 2 has its value at
  // 3, and the walk goes on at 4.
  i += 1;
  return MS::kSuccess;
}

MStatus readFileName(const MArgList& args, unsigned index, MString& name, const char* error) {
  const MStatus status = args.get(index, name);
  if (!status) return showError(error, status);
  // The read itself succeeded here, so there is no host error to pass on and the result is
  // kFailure.
  if (name.length() < 2) return showError(kInvalidFileName);
  return MS::kSuccess;
}

MStatus readFile(const Flag& flag, const MArgList& args, unsigned& i, A& a) {
  MString name;
  const MStatus status = readFileName(args, i + 1, name, flag.error);
  if (!status) return status;
  a.*std::get<MString A::*>(flag.field) = name;
  a.mode = flag.mode;
  i += 1;
  return MS::kSuccess;
}

MStatus readFilePair(const Flag& flag, const MArgList& args, unsigned& i, A& a) {
  MString in, out;
  MStatus status = args.get(i + 1, in);
  // The second name is read only after the first succeeded, so status holds the first failure.
  if (status) status = args.get(i + 2, out);
  if (!status) return showError(flag.error, status);
  // Both names are checked before either is stored, so a bad pair changes neither the files nor
  // the mode.
  if (in.length() < 2 || out.length() < 2) return showError(kInvalidFileName);
  a.inputFile = in;
  a.outputFile = out;
  a.mode = flag.mode;
  i += 2;
  return MS::kSuccess;
}

MStatus readMeshNode(const Flag& flag, const MArgList& args, unsigned& i, A& a) {
  MString name;
  if (args.get(i + 1, name)) {
    // Repeating the flag adds to the same list rather than replacing the earlier node.
    const MStatus status = a.meshes.add(name);
    if (!status) return showError(flag.error, status);
  }
  // Moves on even when no name could be read. With the flag as the last argument, i lands past the
  // flag and the walk in parse ends.
  i += 1;
  return MS::kSuccess;
}

MStatus readCrop(const Flag& flag, const MArgList& args, unsigned& i, A& a) {
  // Collected locally, so crop and its four fields are set together or not at all. With the flag
  // at 4, the values come from 5 to 8 and i ends at 8.
  int v[4] = {};
  for (unsigned k = 0; k < 4; ++k)
    if (!args.get(i + 1 + k, v[k])) return showError(flag.error);
  a.crop = true;
  a.cropWidth = v[0];
  a.cropHeight = v[1];
  a.cropX = v[2];
  a.cropY = v[3];
  i += 4;
  return MS::kSuccess;
}

MStatus readSmooth(const Flag& flag, const MArgList& args, unsigned& i, A& a) {
  // Unlike the weight, the radius is required, and failing to read it ends the parse.
  if (!args.get(i + 1, a.smoothRadius)) return showError(flag.error);
  // Whatever follows the radius is taken as the weight, and 1 when it is not an integer.
  if (!args.get(i + 2, a.smoothWeight)) a.smoothWeight = 1;
  // Two places are taken even when the weight fell back to 1, so the argument in the second place
  // is not looked up as a flag.
  i += 2;
  return MS::kSuccess;
}

// Picks the reader by kind. A new Kind needs its own case: without one, its flag would reach the
// final return and fail with no message shown.
MStatus readFlag(const Flag& flag, const MArgList& args, unsigned& i, A& a) {
  switch (flag.kind) {
    case Kind::kInt: return readValue<int>(flag, args, i, a);
    case Kind::kDouble: return readValue<double>(flag, args, i, a);
    case Kind::kBool: return readValue<bool>(flag, args, i, a);
    case Kind::kFile: return readFile(flag, args, i, a);
    case Kind::kFilePair: return readFilePair(flag, args, i, a);
    case Kind::kMeshNode: return readMeshNode(flag, args, i, a);
    case Kind::kCrop: return readCrop(flag, args, i, a);
    case Kind::kSmooth: return readSmooth(flag, args, i, a);
  }
  return MS::kFailure;
}

// Kept out of the table because parse tests it against the first argument only; anywhere else
// these names count as unknown and are skipped.
bool isQueryFlag(const MString& argument) {
  const MString lower = argument.toLowerCase();
  return lower == "-q" || lower == "-query";
}

}  // namespace

MStatus STHeightMapArgs::parse(const MArgList& args) {
  if (args.length() < 2) return showUsage();

  MString first;
  args.get(0, first);
  if (isQueryFlag(first)) {
    // Query mode returns right after this name, so later arguments are not looked at. The
    // two-character minimum of the file flags is not applied here.
    if (!args.get(1, inputFile)) return showError("Missing image filename for -query mode.");
    mode = Mode::Query;
    return MS::kSuccess;
  }

  // The readers advance i by reference past the values they take, so a value that spells a flag
  // name is not matched as one.
  for (unsigned i = 0; i < args.length(); ++i) {
    MString argument;
    if (!args.get(i, argument)) continue;
    const Flag* flag = findFlag(argument);
    if (!flag) continue;
    // Fields are filled as the walk goes: a repeated single-value flag overwrites the earlier
    // value, and after a failure the fields set by earlier flags keep what they were given.
    const MStatus status = readFlag(*flag, args, i, *this);
    if (!status) return status;
  }
  return MS::kSuccess;
}
