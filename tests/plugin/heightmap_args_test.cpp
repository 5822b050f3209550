// The STHeightMap argument parser on its own: every flag spelling in any letter case fills its
// field, multi-value flags take their places, the last file flag picks the mode, query mode
// only as the first argument, and the statuses of failed reads.
#include "image/STHeightMapArgs.h"

#include <gtest/gtest.h>

#include <maya/MArgList.h>

#include <cctype>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "core/Messages.h"
#include "kelpra_fixture.h"

namespace {

using Arg = std::variant<const char*, int, double, bool>;

// Feeds typed argument lists to one parser object and turns the outcome into text. parse()
// replaces both parsed and errors, so changed() and the checks on errors speak about the latest
// call alone, which lets a test loop over many lists.
class HeightMapArgs : public kelpra_test::KelpraFixture {
 protected:
  STHeightMapArgs parsed;
  std::vector<std::string> errors;

  MStatus parse(const std::vector<Arg>& arguments) {
    MArgList args;
    // The visitor calls addArg with the type the variant holds: 16 goes in as an int, -1.5 as a
    // double and "x" as a string. The type-mismatch cases need this.
    for (const Arg& a : arguments) std::visit([&](auto v) { args.addArg(v); }, a);
    host::ScopedMessageCapture capture;
    // Starting from a fresh parser keeps values of an earlier case in the same loop from showing
    // up in changed().
    parsed = STHeightMapArgs();
    const MStatus status = parsed.parse(args);
    errors = capture.texts(host::MessageKind::Error);
    return status;
  }

  // The fields that differ from a fresh parser's, as "name=value" words.
  std::string changed() const {
    const STHeightMapArgs fresh;
    std::ostringstream out;
    // The words follow the order of the mode's enumerators, since the mode cast to int is the
    // index. A new mode needs its word here, or the index runs past the array.
    const char* modes[] = {"import", "export", "convert", "query"};
    if (parsed.mode != fresh.mode) out << "mode=" << modes[int(parsed.mode)] << " ";
    if (parsed.inputFile != fresh.inputFile) out << "in=" << parsed.inputFile.asChar() << " ";
    if (parsed.outputFile != fresh.outputFile) out << "out=" << parsed.outputFile.asChar() << " ";
    if (parsed.bitDepth != fresh.bitDepth) out << "bitDepth=" << parsed.bitDepth << " ";
    if (parsed.width != fresh.width) out << "width=" << parsed.width << " ";
    if (parsed.height != fresh.height) out << "height=" << parsed.height << " ";
    if (parsed.channels != fresh.channels) out << "channels=" << parsed.channels << " ";
    if (parsed.asciiPnm != fresh.asciiPnm) out << "ascii=" << parsed.asciiPnm << " ";
    if (parsed.meshes.length() != 0) out << "meshes=" << parsed.meshes.length() << " ";
    // Size comes first, then the offset: "-crop 4 3 2 1" prints as crop=4x3+2+1.
    if (parsed.crop)
      out << "crop=" << parsed.cropWidth << "x" << parsed.cropHeight << "+" << parsed.cropX << "+"
          << parsed.cropY << " ";
    if (parsed.heightScale != fresh.heightScale) out << "scale=" << parsed.heightScale << " ";
    if (parsed.rangeMin != fresh.rangeMin) out << "min=" << parsed.rangeMin << " ";
    if (parsed.rangeMax != fresh.rangeMax) out << "max=" << parsed.rangeMax << " ";
    if (parsed.interpMode != fresh.interpMode) out << "interp=" << parsed.interpMode << " ";
    // Radius and weight print as a pair when either one differs, so a case has to state both.
    if (parsed.smoothRadius != fresh.smoothRadius || parsed.smoothWeight != fresh.smoothWeight)
      out << "smooth=" << parsed.smoothRadius << "/" << parsed.smoothWeight << " ";
    std::string text = out.str();
    // Drops the space after the last word. The check is needed because pop_back on an empty string
    // is undefined.
    if (!text.empty()) text.pop_back();
    return text;
  }
};

std::string upper(std::string text) {
  // toupper is undefined for negative values other than EOF, and a plain char may be negative,
  // hence the cast.
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The mixed-case names In.pgm and Out.pgm show that only the flag is matched without regard to
// case; the value keeps its letters.
TEST_F(HeightMapArgs, EverySpellingOfAOneValueFlagFillsItsField) {
  const struct {
    std::vector<const char*> names;
    Arg value;
    // What changed() must return. It is empty for the mesh size and plane size flags, whose values
    // are accepted without altering a field that changed() prints.
    std::string changed;
  } flags[] = {
      {{"-imagedepth", "-imd", "-bitdepth", "-bd"}, 16, "bitDepth=16"},
      {{"-open", "-o", "-import"}, "In.pgm", "in=In.pgm"},
      {{"-save", "-s", "-export"}, "Out.pgm", "mode=export out=Out.pgm"},
      {{"-siw", "-saveimagewidth", "-exportwidth", "-ew"}, 64, "width=64"},
      {{"-sih", "-saveimageheight", "-exportheight", "-eh"}, 32, "height=32"},
      {{"-exportchannels", "-ech", "-savechannels", "-sch"}, 3, "channels=3"},
      {{"-asciipgm", "-ascii", "-ap"}, true, "ascii=1"},
      {{"-rmin", "-rangemin", "-heightmin", "-hmin"}, -1.5, "min=-1.5"},
      {{"-rmax", "-rangemax", "-heightmax", "-hmax"}, 2.5, "max=2.5"},
      {{"-hscale", "-hs", "-heightscale"}, 3.0, "scale=3"},
      {{"-pixelinterp", "-pi", "-in", "-interp"}, 2, "interp=2"},
      {{"-mw", "-meshwidth", "-mh", "-meshheight"}, 5, ""},
      {{"-planesize", "-ps"}, 2.0, ""},
  };
  for (const auto& flag : flags)
    for (const char* name : flag.names)
      for (const std::string& spelling : {std::string(name), upper(name)}) {
        EXPECT_TRUE(parse({spelling.c_str(), flag.value})) << spelling;
        EXPECT_EQ(changed(), flag.changed) << spelling;
      }
}

TEST_F(HeightMapArgs, FlagsTakeTheirPlacesAndTheLastFileFlagPicksTheMode) {
  // A flag takes the words after it whatever they look like: in "-save -open" the output file is
  // named "-open", and in "-av 2 -ew 8" the weight's place uses up "-ew", so width stays unset.
  // Unknown flags such as "-f" are passed over without an error. A later "-open" returns the mode
  // to import but keeps the output name already read.
  const struct {
    std::vector<Arg> args;
    std::string changed;
  } cases[] = {
      {{"-convertimage", "a.pgm", "b.tif"}, "mode=convert in=a.pgm out=b.tif"},
      {{"-CIM", "a.pgm", "b.tif"}, "mode=convert in=a.pgm out=b.tif"},
      {{"-crop", 4, 3, 2, 1, "-ew", 8}, "width=8 crop=4x3+2+1"},
      {{"-ci", 4, 3, 2, 1}, "crop=4x3+2+1"},
      {{"-smoothvtx", 2, 50}, "smooth=2/50"},
      {{"-av", 2, "-ew", 8}, "smooth=2/1"},
      {{"-save", "-open"}, "mode=export out=-open"},
      {{"-open", "a.pgm", "-save", "b.pgm"}, "mode=export in=a.pgm out=b.pgm"},
      {{"-save", "b.pgm", "-open", "a.pgm"}, "in=a.pgm out=b.pgm"},
      {{"-convert", "a.pgm", "b.pgm", "-open", "c.pgm"}, "in=c.pgm out=b.pgm"},
      {{"-f", "x.pgm", "-inm", 1, "-ew", 4}, "width=4"},
      {{"-q", "p.pgm"}, "mode=query in=p.pgm"},
      {{"-QUERY", "p.pgm", "-ew", 3}, "mode=query in=p.pgm"},
      {{"-ew", 3, "-q", "p.pgm"}, "width=3"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(parse(c.args)) << c.changed;
    EXPECT_EQ(changed(), c.changed);
    EXPECT_TRUE(errors.empty()) << c.changed;
  }
}

TEST_F(HeightMapArgs, MeshNodesGoToTheMeshList) {
  // The names must belong to existing nodes, because a name that is not in the scene makes the
  // parse fail, as the second half shows.
  run("polyPlane -n pPlane1; polyPlane -n pPlane2");
  EXPECT_TRUE(parse({"-MN", "pPlane1", "-meshnode", "pPlane2"}));
  EXPECT_EQ(changed(), "meshes=2");

  const MStatus missing = parse({"-mn", "noSuchNode"});
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.statusCode(), MS::kFailure) << "the selection list's own status";
  EXPECT_EQ(errors, std::vector<std::string>{"HeightMapImport/Export: No mesh supplied."});
}

// File flags fail with the argument list's status, the others with kFailure; the first error
// stops the walk.
TEST_F(HeightMapArgs, FailedReadsStopTheWalkWithTheirStatus) {
  // Several lists carry a second bad flag, "-ew x", after the first; it would add a second error
  // if the walk went on. The leading "-ew 2" keeps a lone file flag from being a one-argument
  // list, which gets the usage lines instead. "-open a" fails with kFailure because the name is
  // refused after it was read.
  const struct {
    std::vector<Arg> args;
    bool hostStatus;
  } cases[] = {
      {{"-ew", 2, "-open"}, true},
      {{"-ew", 2, "-save"}, true},
      {{"-convert", "a.pgm"}, true},
      {{"-open", "a", "-ew", "x"}, false},
      {{"-imd", "deep", "-ew", "x"}, false},
      {{"-crop", 1, 2, 3}, false},
      {{"-ap", "maybe"}, false},
      {{"-sv", "x", 3}, false},
  };
  for (const auto& c : cases) {
    const MStatus status = parse(c.args);
    const std::string shown = errors.empty() ? "(no error shown)" : errors.front();
    EXPECT_FALSE(status) << shown;
    // Comparing the two booleans checks both directions: a host status must not be kFailure, and
    // the parser's own refusals must be exactly that.
    EXPECT_EQ(status.statusCode() != MS::kFailure, c.hostStatus) << shown;
    EXPECT_EQ(errors.size(), 1u) << shown << ": one error, then the walk stops";
  }

  EXPECT_FALSE(parse({"-open"}));
  EXPECT_EQ(errors.size(), 2u) << "one argument shows the two usage lines";
}

}  // namespace
