// Height-map import and export, which stream rows between the picture and the mesh, give exactly
// the positions and file bytes the whole-grid path gave (their fingerprints were recorded from
// it), for every picture reader, sampling mode, crop, smoothing and writer.
#include "image/STHeightMapCmd.h"

#include "image_fixture.h"

#include <maya/MArgList.h>
#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "app/Application.h"
#include "core/Messages.h"
#include "mesh/Mesh.h"
#include "mesh/Primitives.h"
#include "scene/MeshAccess.h"
#include "scene/Scene.h"

namespace {

using Arg = std::variant<const char*, int, double, bool>;

// Runs the height-map command on generated pictures and meshes, then compares the resulting mesh
// heights or file bytes with recorded 64-bit fingerprints. The fixture builds both sides of a run:
// picture files with random samples, and planes with random heights. They all draw from one
// generator, so a fingerprint depends on how many numbers were drawn before it. Adding, removing
// or reordering a case, a picture or a draw therefore changes the values for what follows in the
// same test. The import test makes a case's pictures before its planes, and each run gets a fresh
// plane.
class HeightMapRows : public imagetest::PictureAppTest {
 protected:
  // A plane of columns x rows vertices, X from -1 to 1, with random heights.
  void plane(const std::string& name, int columns, int rows) {
    auto xf = app_->scene().createNode("transform", name);
    MStatus status;
    host::createMeshShape(
        std::make_shared<host::Mesh>(host::makePlane(2, 2, columns - 1, rows - 1)), xf->handle(),
        &status);
    // ASSERT returns only from this helper, so a caller goes on after a failure here.
    ASSERT_TRUE(status) << status.errorString();
    MFnMesh fn = meshFn(name);
    MPointArray points;
    fn.getPoints(points);
    // One draw per vertex in the mesh's own order, so a plane uses up exactly columns * rows
    // numbers of the generator.
    for (MPoint& p : points) p.y = randomReal(-1.5, 2.5);
    ASSERT_TRUE(fn.setPoints(points));
  }

  MFnMesh meshFn(const std::string& name) {
    MSelectionList list;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(list.add(name.c_str()));
    MDagPath path;
    list.getDagPath(0, path);
    // The name belongs to the transform, while the mesh functions work on the shape below it.
    path.extendToShape();
    return MFnMesh(path);
  }

  MPointArray points(const std::string& name) {
    MPointArray p;
    meshFn(name).getPoints(p);
    return p;
  }

  // Calls the command object directly with a flat argument list. String arguments are held as
  // plain pointers, so the caller's strings must outlive the call.
  MStatus run(const std::vector<Arg>& arguments) {
    MArgList args;
    // The type held in each Arg picks the addArg overload, so a whole number meant as a real has
    // to be written as a double, such as 1.0.
    for (const Arg& a : arguments) std::visit([&](auto v) { args.addArg(v); }, a);
    // The capture must exist before doIt and still be alive when its texts are read. errors_ then
    // holds the errors of the latest run only.
    host::ScopedMessageCapture capture;
    STHeightMap command;
    const MStatus status = command.doIt(args);
    errors_ = capture.texts(host::MessageKind::Error);
    return status;
  }

  // A binary PGM of random samples up to maxval.
  std::string randomPgm(const std::string& name, int w, int h, int maxval) {
    std::string bytes =
        "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n" + std::to_string(maxval) + "\n";
    for (int i = 0; i < w * h; ++i) {
      const int v = randomInt(maxval + 1);
      // Samples above 8 bits take two bytes, high byte first as PGM requires: 1000 is 0x03E8 and
      // is written as 03 E8. With maxval 255 only the low byte is written.
      if (maxval > 255) bytes += char(v >> 8);
      bytes += char(v & 0xFF);
    }
    return write(name, bytes);
  }

  std::string randomText(const std::string& name, int w, int h, int channels) {
    std::string bytes = std::string(channels == 3 ? "P3\n" : "P2\n") + std::to_string(w) + " " +
                        std::to_string(h) + "\n1000\n";
    // The header's maxval is 1000, so draws run from 0 to 1000 inclusive. RGB gets a separate draw
    // for each channel, which makes the three differ.
    for (int i = 0; i < w * h * channels; ++i) bytes += std::to_string(randomInt(1001)) + " ";
    return write(name, bytes);
  }

  std::string randomTiff(const std::string& name, int w, int h, bool floats) {
    const std::string file = path(name);
    imagetest::TiffSpec spec;
    spec.width = uint32_t(w);
    spec.height = uint32_t(h);
    // Strips of three rows make most pictures span several strips, the last one often short: 7
    // rows are stored as 3 + 3 + 1.
    spec.rowsPerStrip = 3;
    if (floats) {
      spec.bits = 32;
      spec.format = SAMPLEFORMAT_IEEEFP;
      std::vector<float> samples(std::size_t(w) * h);
      // The range goes past both ends of 0 to 1, so the float reader also meets negative samples
      // and samples above one.
      for (float& v : samples) v = float(randomReal(-0.5, 1.5));
      imagetest::writeTiff(file, spec, samples);
    } else {
      std::vector<uint16_t> samples(std::size_t(w) * h);
      for (uint16_t& v : samples) v = uint16_t(randomInt(65536));
      imagetest::writeTiff(file, spec, samples);
    }
    return file;
  }

  // Every picture reader: binary 8 and 16 bits (two maxvals), text grey and RGB, TIFF 16-bit
  // and float.
  std::vector<std::string> pictures(int w, int h) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    // A braced list is evaluated from left to right, so the draws happen in this order on every
    // compiler. The position in the list is also the index into ImportCase::heights.
    return {randomPgm("p16-" + size + ".pgm", w, h, 65535),
            randomPgm("p1000-" + size + ".pgm", w, h, 1000),
            randomPgm("p8-" + size + ".pgm", w, h, 255),
            randomText("t1-" + size + ".pgm", w, h, 1),
            randomText("t3-" + size + ".ppm", w, h, 3),
            randomTiff("i16-" + size + ".tif", w, h, false),
            randomTiff("f32-" + size + ".tif", w, h, true)};
  }

  // Integers 0 .. n - 1 and reals in [lo, hi) from the generator's own numbers, the same on
  // every standard library.
  int randomInt(int n) { return int(random_() % uint32_t(n)); }
  // The generator gives 32-bit values, so dividing by 2^32 yields 0 up to just below 1. For lo =
  // -1.5 and hi = 2.5, a draw of 2^31 gives -1.5 + 4 * 0.5 = 0.5.
  double randomReal(double lo, double hi) { return lo + (hi - lo) * (random_() / 4294967296.0); }

  std::vector<std::string> errors_;
  // GoogleTest builds a new fixture for each test, so every test starts again from this seed and
  // does not depend on which tests ran before it.
  std::mt19937 random_{11};
};

// FNV-1a over bytes: a short fingerprint of positions or of a file.
uint64_t fingerprint(const void* data, std::size_t n, uint64_t h = 14695981039346656037ull) {
  // Unsigned bytes keep values from 0x80 up from being sign-extended into the upper bits of the
  // hash.
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// The stored heights of a mesh, as the single-precision bits the mesh keeps.
uint64_t heightsFingerprint(const MPointArray& points) {
  // The same start value as fingerprint's default. Passing h along gives the result of hashing all
  // the heights as one block.
  uint64_t h = 14695981039346656037ull;
  for (const MPoint& p : points) {
    const float y = float(p.y);
    h = fingerprint(&y, sizeof y, h);
  }
  return h;
}

// One import setup. A smoothRadius of 0 leaves out the smoothing flag, and cropArgs count only
// when crop is true.
struct ImportCase {
  const char* name;
  int pictureWidth, pictureHeight;
  int columns, rows;
  int mode = 0;
  double scale = 1.0;
  int smoothRadius = 0, smoothWeight = 0;
  bool crop = false;
  int cropArgs[4] = {};
  // The stored heights after the import, one per picture reader (see pictures()).
  uint64_t heights[7] = {};
};

TEST_F(HeightMapRows, ImportGivesTheRecordedHeights) {
  // In the "flat" row all seven fingerprints are equal although pictures and starting heights
  // differ, so neither may influence the result in that mode.
  const ImportCase cases[] = {
      // clang-format off
      {"same size", 9, 7, 9, 7, 0, 1.0, 0, 0, false, {},
       {0xbca489f64fbbd196ull, 0x2a568a7da3bd0574ull, 0xbaff1a1c8954bc9bull,
        0xbe15d03477e94b61ull, 0x626ac60b6b4b166aull, 0xbc7aa64aff180f84ull, 0x10bf024260bb239full}},
      {"picture larger, step above 1", 37, 29, 10, 8, 0, 2.5, 0, 0, false, {},
       {0xdbcef154c81b892cull, 0x67bc13681b894673ull, 0x1640b0166abbe8ddull,
        0x8ddc4cb6ada3999bull, 0x56eec7e07cf6c3f4ull, 0x415e0133efddfa03ull, 0x8f7639b05e2b3a33ull}},
      {"picture smaller, step below 1", 5, 4, 12, 12, 0, 1.0, 0, 0, false, {},
       {0x1cce57460d8cf0eeull, 0xe3499ddf5d6f4c45ull, 0x3eabc288875132a0ull,
        0x520f9e7d9c4c1f48ull, 0xe6476ecbc5fccbf4ull, 0xfb2a4732a0d745d4ull, 0xdea4d9c53b25c003ull}},
      {"more samples than vertices", 20, 20, 6, 3, 0, 1.0, 0, 0, false, {},
       {0xd70779eb9978827dull, 0x58fc2b42ebb27485ull, 0x0c2f511445822904ull,
        0xc1e0afad6ccd419aull, 0xb91d7313ec5aadf7ull, 0x6b970fe3112b384bull, 0xf6d1871d235ddec2ull}},
      {"peak of the window", 23, 19, 6, 6, 1, 1.0, 0, 0, false, {},
       {0xed219930f7a7e04dull, 0x75eb9414a08985dfull, 0x81ddd3c45cb059e3ull,
        0x2363596bd65dc104ull, 0x467939b2698f7201ull, 0x08d0c2a1e1f3da70ull, 0xe6c8ddf7bafe5d9full}},
      {"mean of the window", 23, 19, 6, 6, 2, -3.0, 0, 0, false, {},
       {0xda7ee60e52ed38dfull, 0x77ee95a17c336972ull, 0x27a566a8d1d1f0ddull,
        0x71fa3b9da1ecd160ull, 0xf7ce6888705cc8d7ull, 0xb0599a3a155eac85ull, 0xc904f4c98d1cce58ull}},
      {"flat", 8, 8, 4, 4, 9, 1.0, 0, 0, false, {},
       {0xb9b23f3a46fd0825ull, 0xb9b23f3a46fd0825ull, 0xb9b23f3a46fd0825ull,
        0xb9b23f3a46fd0825ull, 0xb9b23f3a46fd0825ull, 0xb9b23f3a46fd0825ull, 0xb9b23f3a46fd0825ull}},
      {"smoothed mean", 16, 16, 8, 8, 0, 1.0, 2, 1, false, {},
       {0xf37ecb77f75caecfull, 0x4c5edc2d3e44d551ull, 0xedf1ac1fe5770a51ull,
        0x15ea959b54051b90ull, 0x1fb3dc25e3069952ull, 0xdbd7fcb2d55e343cull, 0x4687babfc3a18f88ull}},
      {"smoothed, spikes kept", 16, 16, 8, 8, 0, 1.0, 1, 60, false, {},
       {0xc23257d890d2d008ull, 0x62f746c4f30cbdf6ull, 0x8f20b37ac8b3e2c1ull,
        0x224a9e40cd7fbb07ull, 0x3d0bdd419882444eull, 0xe80d98c2330f12d4ull, 0xaaea7a939ce2a9a0ull}},
      {"smoothed peaks", 30, 24, 7, 9, 1, 1.0, 3, 120, false, {},
       {0xdbd2a86865522eb9ull, 0x1a51e8bff97e7cf1ull, 0xad9205fbe8ac813aull,
        0x59a4cf395408d7fbull, 0x90a26934b3693ba8ull, 0x4f4ad99347a765c6ull, 0x6defc6e1d3bca2d0ull}},
      {"cropped", 20, 16, 6, 5, 0, 1.0, 0, 0, true, {12, 9, 3, 4},
       {0xae76da746b8479f6ull, 0xba4073b2db0aa0eeull, 0x364059a9897534caull,
        0x9b907407968e424aull, 0x31e8c7acd2573ad4ull, 0x5d1c8a426dab83faull, 0x436afed5260ecd90ull}},
      {"cropped past the edges", 20, 16, 6, 5, 2, 1.0, 0, 0, true, {50, 50, 15, 10},
       {0x3d104445fc97d722ull, 0x512c151060dc2a3dull, 0x12e263c4ed63263full,
        0x62f0de3302ccc6b9ull, 0x8fe28dcdf390eb05ull, 0xbeda30cc1dae6cf4ull, 0x81637902e3d1ec68ull}},
      // clang-format on
  };
  // Runs across all cases, giving each of the 12 * 7 imports its own mesh name, m0 to m83.
  int n = 0;
  for (const ImportCase& c : cases) {
    // File names depend only on the size, so cases of equal size, such as the two 20 x 16 crops,
    // reuse names with new samples. Each set has to be imported before the next is made.
    const std::vector<std::string> files = pictures(c.pictureWidth, c.pictureHeight);
    for (std::size_t k = 0; k < files.size(); ++k) {
      const std::string& picture = files[k];
      SCOPED_TRACE(std::string(c.name) + ", " + picture);
      const std::string mesh = "m" + std::to_string(n++);
      plane(mesh, c.columns, c.rows);

      // Taken after the random heights are set and before the command runs, as the reference for X
      // and Z.
      const MPointArray before = points(mesh);
      std::vector<Arg> args = {"-open", picture.c_str(), "-mn", mesh.c_str(),
                               "-pi",   c.mode,          "-hs", c.scale};
      if (c.smoothRadius) args.insert(args.end(), {"-sv", c.smoothRadius, c.smoothWeight});
      if (c.crop)
        args.insert(args.end(),
                    {"-crop", c.cropArgs[0], c.cropArgs[1], c.cropArgs[2], c.cropArgs[3]});
      ASSERT_TRUE(run(args)) << testing::PrintToString(errors_);

      const MPointArray got = points(mesh);
      EXPECT_EQ(heightsFingerprint(got), c.heights[k]);
      // Stops here on a changed vertex count, since the loop indexes both arrays. X and Z are
      // compared exactly, because an import may change heights only.
      ASSERT_EQ(got.length(), before.length());
      for (unsigned i = 0; i < got.length(); ++i) {
        EXPECT_EQ(got[i].x, before[i].x) << "vertex " << i;
        EXPECT_EQ(got[i].z, before[i].z) << "vertex " << i;
      }
    }
  }
}

TEST_F(HeightMapRows, HeightsTheMeshCannotStoreLeaveItAsItWas) {
  const std::string pgm = randomPgm("p.pgm", 6, 6, 65535);
  // A float TIFF with one sample that is not a number, late in the picture.
  const std::string tif = path("nan.tif");
  imagetest::TiffSpec spec;
  spec.width = 6;
  spec.height = 6;
  spec.bits = 32;
  spec.format = SAMPLEFORMAT_IEEEFP;
  std::vector<float> samples(36, 0.25f);
  samples[2] = NAN;  // top row: the first grid row
  imagetest::writeTiff(tif, spec, samples);
  struct Case {
    std::string picture;
    double scale;
  };
  // Both scales are finite doubles above the largest float, about 3.4e38: one far beyond it, one
  // just beyond. The third case has a normal scale and fails through its NaN sample instead.
  const Case cases[] = {{pgm, 1e300}, {pgm, 1e39}, {tif, 1.0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture + " scale " + std::to_string(c.scale));
    const std::string mesh = "bad" + std::to_string(n++);
    plane(mesh, 6, 6);
    const MPointArray before = points(mesh);
    EXPECT_FALSE(run({"-open", c.picture.c_str(), "-mn", mesh.c_str(), "-hs", c.scale}));
    // A failed status is not enough: every position must be exactly as before, so a partly written
    // grid would fail here.
    EXPECT_EQ(points(mesh), before);
  }
}

struct ExportCase {
  const char* name;
  int columns, rows;
  int width, height;
  double rangeMin, rangeMax;
  // The file written, one per output (see outputs below).
  uint64_t files[6];
};

TEST_F(HeightMapRows, ExportGivesTheRecordedFiles) {
  // Plane heights lie in [-1.5, 2.5). Some ranges cover all of that and others, such as 0.5 to
  // 2.0, leave heights outside on both sides.
  const ExportCase cases[] = {
      // clang-format off
      {"same size", 7, 5, 7, 5, -1.0, 2.0,
       {0x73b24e63176a0d7dull, 0xd821b46d56fc634cull, 0x126fb05b5d8d774cull,
        0xe3eaa6654b09c8a0ull, 0x105bd09c5336a0a9ull, 0x70f9669281d98b46ull}},
      {"wider and taller", 5, 4, 23, 17, -1.5, 2.5,
       {0x75bd030643126480ull, 0xa8fb253b6c9a8d0full, 0xecf4b29fa8a272e2ull,
        0x314be4cce7c18c76ull, 0x62693aa8104e768bull, 0x0a314367f2906e3dull}},
      {"narrower", 9, 9, 4, 6, 0.5, 2.0,
       {0x7ee4ca3673427320ull, 0x66f173427f37838eull, 0xf71107d1197166b5ull,
        0x9788b1ac95b25a65ull, 0x19d55dd216aa5795ull, 0xf9f329d583cd5122ull}},
      {"wider, shorter", 6, 8, 13, 3, -2.0, 1.0,
       {0xdc681d50b173386bull, 0xf9b4db48232ff1dfull, 0xe0c9985219a5410eull,
        0x99c5f3fea842bb9eull, 0x06a8f79dfba5a00dull, 0x9b40d7a977fe6dc5ull}},
      {"taller only", 6, 4, 6, 11, -1.0, 1.0,
       {0x9540de1244680b04ull, 0xc8a39f4dabe5310aull, 0x2bd87be9500145daull,
        0x48c54848eefda430ull, 0xc6aee612cb19d235ull, 0x4a6f83397a73c7c5ull}},
      {"one column", 1, 6, 5, 9, -1.0, 3.0,
       {0x3124e21593fa0c18ull, 0xa598d83bbb9fa628ull, 0x7ea59733456b38f8ull,
        0xc19f47a70b1574eeull, 0x06ce2e574a3bb236ull, 0xc640b36a984fe65aull}},
      // clang-format on
  };
  struct Output {
    const char* suffix;
    int depth, channels;
    bool ascii;
  };
  // The order matches ExportCase::files. No argument names the format, so the suffix in the file
  // name is all that tells a TIFF from a PGM.
  const Output outputs[] = {{".pgm", 16, 1, false}, {".pgm", 8, 1, false}, {".pgm", 8, 1, true},
                            {".ppm", 16, 3, false}, {".ppm", 8, 3, true},  {".tif", 16, 1, false}};
  int n = 0;
  for (const ExportCase& c : cases) {
    for (std::size_t k = 0; k < std::size(outputs); ++k) {
      const Output& o = outputs[k];
      SCOPED_TRACE(std::string(c.name) + ", " + o.suffix + " " + std::to_string(o.depth) +
                   (o.ascii ? " text" : ""));
      // Also the stem of the output file, so no export overwrites another. Each output gets newly
      // drawn heights, so fingerprints within one case describe different meshes.
      const std::string mesh = "e" + std::to_string(n++);
      if (c.columns == 1) {
        // A one-column grid: every vertex at the same X.
        plane(mesh, 2, c.rows);
        MFnMesh fn = meshFn(mesh);
        MPointArray p;
        fn.getPoints(p);
        // A plane of one column would have zero segments across, so two columns are moved onto one
        // X. Each row then has two vertices at the same X and Z with different heights.
        for (MPoint& v : p) v.x = 0.25;
        ASSERT_TRUE(fn.setPoints(p));
      } else {
        plane(mesh, c.columns, c.rows);
      }
      const std::string out = path(mesh + o.suffix);
      ASSERT_TRUE(run({"-save", out.c_str(), "-mn", mesh.c_str(), "-ew", c.width, "-eh", c.height,
                       "-imd", o.depth, "-ech", o.channels, "-ap", o.ascii, "-rmin", c.rangeMin,
                       "-rmax", c.rangeMax}))
          << testing::PrintToString(errors_);
      const std::string bytes = contents(out);
      EXPECT_EQ(fingerprint(bytes.data(), bytes.size()), c.files[k]);
      // An empty file would already miss its fingerprint above; this check makes that cause
      // visible in the failure output.
      EXPECT_FALSE(bytes.empty());
    }
  }
}

}  // namespace
