// OBJ reading and writing: vertex ids and order kept, n-gons kept, broken files rejected.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>

#include "mesh/ObjFile.h"
#include "mesh/Primitives.h"

using namespace host;
namespace fs = std::filesystem;

namespace {

// The directory is emptied on entry, so a file left by an earlier run can't make a test pass. It
// isn't removed afterwards. Each test needs its own name, since a second call with the same one
// deletes what the first wrote. KELPRA_TEST_TMP, when set, replaces the system's temporary
// directory as the root.
fs::path tempDir(const std::string& name) {
  const char* root = std::getenv("KELPRA_TEST_TMP");
  fs::path dir = fs::path(root ? root : fs::temp_directory_path().string()) / ("mesh_obj_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Copies the ids of all faces into one flat vector, so whole meshes compare in one EXPECT_EQ. Face
// boundaries are lost in it: a quad and two more corners would look like two triangles.
std::vector<int> faceIds(const Mesh& m) {
  auto s = m.topology().faceVertexIds();
  return {s.begin(), s.end()};
}

std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// The length of the shortest text that reads back as x, in either notation: the fewest digits
// in scientific notation ("1.5e+20") or the fewest decimals in fixed notation ("-188231824").
std::size_t shortestLength(float x) {
  auto readsBack = [x](const char* text) { return bits(std::strtof(text, nullptr)) == bits(x); };
  char text[128];
  std::size_t best = 0;
  for (int digits = 1; digits <= 9; ++digits) {
    const int n = std::snprintf(text, sizeof text, "%.*e", digits - 1, double(x));
    if (readsBack(text)) {
      best = std::size_t(n);
      break;
    }
  }
  for (int decimals = 0; decimals <= 60; ++decimals) {
    const int n = std::snprintf(text, sizeof text, "%.*f", decimals, double(x));
    if (readsBack(text)) return std::min(best, std::size_t(n));
  }
  return best;
}

// The number tokens of the lines starting with `key` followed by a space, in file order.
std::vector<std::string> numbersOf(const std::string& text, const std::string& key) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + " ", 0) != 0) continue;
    std::istringstream tokens(line.substr(key.size()));
    for (std::string t; tokens >> t;) out.push_back(t);
  }
  return out;
}

}  // namespace

TEST(ObjFile, RoundTripKeepsIdsNgonsAndUVs) {
  // A pentagon, a quad and a triangle with scrambled ids and shared UVs.
  const std::string text =
      "# test\n"
      "v 0 0 0\nv 1 0 0\nv 1.5 1 0\nv 0.5 1.7 0\nv -0.5 1 0\nv 2 2 0.25\n"
      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
      "vn 0 0 1\n"
      "f 1/1/1 2/2/1 3/3/1 4/4/1 5/1/1\n"
      "g second\n"
      "f 6/3 4/4 3/1 2/2\n"
      "f -1/-1 -3/-2 -4/-3\n";
  const auto read = parseObj(text, "ngons.obj");
  ASSERT_TRUE(read.mesh) << read.error;
  const Mesh& m = *read.mesh;
  EXPECT_EQ(m.numVertices(), 6);
  ASSERT_EQ(m.numFaces(), 3);
  EXPECT_EQ(m.faceVertexCount(0), 5);
  // Ids are the file's indices less one. Negative indices count back from the latest vertex: with
  // six read, -1 -3 -4 are vertices 6, 4 and 3, so the last face ends the list as 5, 3, 2.
  EXPECT_EQ(faceIds(m), (std::vector<int>{0, 1, 2, 3, 4, 5, 3, 2, 1, 5, 3, 2}));
  EXPECT_EQ(m.position(5), (Vec3f{2, 2, 0.25f}));
  ASSERT_TRUE(m.hasUVs());
  // The pentagon's last corner, 5/1, reuses the first texture vertex, so sharing survives reading.
  // Below, -1 among four texture vertices is the fourth, id 3.
  EXPECT_EQ(m.faceVertexUV(0, 4), 0);
  EXPECT_EQ(m.faceVertexUV(2, 0), 3);

  const fs::path file = tempDir("roundtrip") / "out.obj";
  std::string error;
  ASSERT_TRUE(writeObjFile(m, file.string(), &error)) << error;
  const auto again = readObjFile(file.string());
  ASSERT_TRUE(again.mesh) << again.error;
  EXPECT_EQ(again.mesh->positions(), m.positions());
  EXPECT_EQ(faceIds(*again.mesh), faceIds(m));
  EXPECT_EQ(again.mesh->uvs().cornerUVs, m.uvs().cornerUVs);
  EXPECT_EQ(again.mesh->uvs().u, m.uvs().u);
}

TEST(ObjFile, PrimitivesRoundTripExactly) {
  const fs::path dir = tempDir("primitives");
  // Every pass writes to the same p.obj, so the writer must also replace a longer or shorter file
  // left by the pass before.
  for (const Mesh& m :
       {makeSphere(1.3, 17, 9), makeCube(1, 2, 3, 2, 1, 3), makePlane(1.1, 0.7, 9, 4)}) {
    const std::string path = (dir / "p.obj").string();
    ASSERT_TRUE(writeObjFile(m, path));
    const auto r = readObjFile(path);
    ASSERT_TRUE(r.mesh) << r.error;
    EXPECT_EQ(r.mesh->positions(), m.positions());  // float text is exact
    EXPECT_EQ(faceIds(*r.mesh), faceIds(m));
    EXPECT_EQ(r.mesh->uvs().cornerUVs, m.uvs().cornerUVs);
    EXPECT_EQ(r.mesh->vertexNormals(), m.vertexNormals());
  }
}

TEST(ObjFile, BrokenFilesGiveAnErrorWithTheLine) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"face before its vertices", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n",
       "bad.obj:3: vertex '3' does not exist"},
      {"zero index", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "bad.obj:4: vertex '0'"},
      {"relative index too far", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -4\n",
       "bad.obj:4: vertex '-4'"},
      {"two-vertex face", "v 0 0 0\nv 1 0 0\n\nf 1 2\n", "bad.obj:4: a face needs at least 3"},
      {"bad number", "v 0 0 0\nv 1 zero 0\n", "bad.obj:2: 'zero' is not a finite number"},
      {"short vertex", "v 0 0\n", "bad.obj:1: 'v' needs 3 numbers"},
      {"infinite coordinate", "v 0 0 inf\n", "bad.obj:1:"},
      {"beyond single precision", "v 0 1e39 0\n", "bad.obj:1: '1e39' is not a finite number"},
      {"missing texture vertex", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/2 3/1\n",
       "bad.obj:5: texture vertex '2'"},
      {"empty index", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/ 2 3\n", "bad.obj:4:"},
      {"vertex repeated on an edge", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 3 -1\n",
       "bad.obj:4: face repeats vertex '-1'"},
      {"last vertex back at the first", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3 -3\n",
       "bad.obj:4: face repeats vertex '-3'"},
      {"binary junk", "v 0 0 0\n\x01\x02\0\x03\n", "bad.obj:2: not a text file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The junk text holds a null byte, where length() stops after 10 characters. The extra 3 take
    // in the null, the \x03 and the newline; change that number along with the text.
    const std::string text(c.text, c.text + std::char_traits<char>::length(c.text) +
                                       (std::string_view(c.name) == "binary junk" ? 3 : 0));
    const auto r = parseObj(text, "bad.obj");
    EXPECT_FALSE(r.mesh);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

TEST(ObjFile, FileErrorsLeaveFilesAlone) {
  const fs::path dir = tempDir("errors");
  const auto missing = readObjFile((dir / "none.obj").string());
  EXPECT_FALSE(missing.mesh);
  EXPECT_NE(missing.error.find("none.obj: cannot open"), std::string::npos);
  std::string error;
  EXPECT_FALSE(
      writeObjFile(makePlane(1, 1, 1, 1), (dir / "no" / "such" / "dir.obj").string(), &error));
  // The parent directories don't exist in the freshly emptied directory, so opening the output has
  // to fail.
  EXPECT_NE(error.find("Cannot write"), std::string::npos) << error;
  // A file without faces is a mesh of loose vertices, not an error; UVs on some faces only are dropped.
  const auto partial =
      parseObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nf 1/1 2/1 3/1\nf 2 4 3\n", "p.obj");
  ASSERT_TRUE(partial.mesh) << partial.error;
  EXPECT_FALSE(partial.mesh->hasUVs());
  EXPECT_EQ(partial.warnings.size(), 1u);
}

TEST(ObjFile, NumbersReadAsTheNearestFloat) {
  // Texts a reader gets wrong by rounding through another type or its own digit loop.
  struct Case {
    const char* text;
    float want;
  };
  // Floats near 7.724e9 are 512 apart, and 7724000000 lies exactly halfway between 7723999744 and
  // 7724000256. The tie goes to the even significand, which is the upper one.
  const Case cases[] = {
      {"7.724e+09", 7724000256.0f},  // the shortest text of this float
      {"7724E6", 7724000256.0f},
      {"-0.e5355338", -0.0f},  // zero, whatever the exponent
      {"1e-50", 0.0f},         // too small for a float
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"0.1", 0.1f},
  };
  std::string text;
  // Case i becomes vertex i, with its number as y, and also texture vertex i, with it as u. Both
  // kinds of record are thus read from the same text.
  for (const Case& c : cases) text += std::string("v 0 ") + c.text + " 1\nvt " + c.text + " 0.5\n";
  // This single face has UVs on every corner, so the mesh keeps them for the comparison at the
  // end. Cases past the third are loose vertices.
  text += "f 1/1 2/2 3/3\n";
  const auto read = parseObj(text, "numbers.obj");
  ASSERT_TRUE(read.mesh) << read.error;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    // Bits are compared because -0.0f == 0.0f, so a lost sign would pass an ordinary comparison.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read.mesh->position(int(i)).y),
              std::bit_cast<std::uint32_t>(cases[i].want));
  }
  // Every float read back from the writer's text is the same float.
  const auto again = parseObj(objText(*read.mesh), "again.obj");
  ASSERT_TRUE(again.mesh) << again.error;
  EXPECT_EQ(again.mesh->positions(), read.mesh->positions());
  EXPECT_EQ(again.mesh->uvs().u, read.mesh->uvs().u);
}

TEST(ObjFile, RandomFloatsRoundTripInTheirShortestText) {
  // Every number reads back as the float it was written from, in the fewest characters. Edge
  // values, then random bit patterns (denormals and large exponents among them); enough
  // vertices that the text is made in several pieces.
  using limits = std::numeric_limits<float>;
  std::vector<float> values = {0.0f,
                               -0.0f,
                               limits::denorm_min(),
                               -limits::denorm_min(),
                               limits::min() / 3,
                               limits::min(),
                               limits::max(),
                               -limits::max(),
                               1e-38f,
                               3e38f,
                               0.1f,
                               -7.724e9f};
  std::mt19937 rng(2027);
  while (values.size() < 3 * 40000) {
    const float x = std::bit_cast<float>(std::uint32_t(rng()));
    if (std::isfinite(x)) values.push_back(x);
  }
  const std::size_t n = values.size() / 3;
  std::vector<Vec3f> points(n);
  for (std::size_t i = 0; i < n; ++i)
    points[i] = {values[3 * i], values[3 * i + 1], values[3 * i + 2]};
  std::vector<int> counts(n / 3, 3), ids(3 * (n / 3)), corners(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = corners[i] = int(i);
  std::vector<float> u(values.begin(), values.begin() + long(ids.size()));
  std::vector<float> v(values.rbegin(), values.rbegin() + long(ids.size()));
  auto mesh = Mesh::create(points, counts, ids);
  ASSERT_TRUE(mesh);
  ASSERT_TRUE(mesh->setUVs(u, v, corners));

  const std::string text = objText(*mesh);
  const auto read = parseObj(text, "random.obj");
  ASSERT_TRUE(read.mesh) << read.error;
  const auto positions = read.mesh->positions();
  ASSERT_EQ(positions.size(), n);
  const auto vs = numbersOf(text, "v"), vts = numbersOf(text, "vt");
  ASSERT_EQ(vs.size(), 3 * n);
  ASSERT_EQ(vts.size(), 2 * u.size());
  int wrong = 0;
  auto check = [&](float want, float got, const std::string& token) {
    if (bits(got) != bits(want) || token.size() > shortestLength(want)) {
      if (++wrong <= 5) ADD_FAILURE() << token << " for " << want;
    }
  };
  for (std::size_t i = 0; i < n; ++i) {
    check(points[i].x, positions[i].x, vs[3 * i]);
    check(points[i].y, positions[i].y, vs[3 * i + 1]);
    check(points[i].z, positions[i].z, vs[3 * i + 2]);
  }
  for (std::size_t i = 0; i < u.size(); ++i) {
    check(u[i], read.mesh->uvs().u[i], vts[2 * i]);
    check(v[i], read.mesh->uvs().v[i], vts[2 * i + 1]);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(vs[1], "-0");

  // The file holds the same bytes, and the mesh read back writes them again.
  const fs::path file = tempDir("random") / "random.obj";
  ASSERT_TRUE(writeObjFile(*read.mesh, file.string()));
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == text);
}

TEST(ObjFile, LargeFilesReadAsSmallOnesDo) {
  // Megabytes of text are read in pieces side by side. Ids relative to records in earlier
  // pieces resolve as they do line by line, and a face naming a record that comes only later
  // (perhaps in a later piece) is an error on its own line.
  std::string text;
  const int groups = 70000;
  for (int k = 0; k < groups; ++k) {
    const std::string i = std::to_string(k);
    text += "v " + i + " 1 2\nv 1 " + i + " 0\nv 0 0 " + i + "\nvt 0." + i + " 1\nvn 0 0 1\n";
    text += k % 2
                ? "f -3/-1/-1 -2/-1/1 -1/-1/-1\n"
                : "f " + std::to_string(3 * k + 1) + "/-1 -2/" + std::to_string(k + 1) + " -1/-1\n";
  }
  const fs::path file = tempDir("large") / "large.obj";
  std::ofstream(file, std::ios::binary) << text;
  const auto read = readObjFile(file.string());
  ASSERT_TRUE(read.mesh) << read.error;
  const Mesh& m = *read.mesh;
  ASSERT_EQ(m.numFaces(), groups);
  ASSERT_TRUE(m.hasUVs());
  for (const int k : {0, 1, 2, groups / 2 + 1, groups - 1}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(faceIds(m).at(3 * k), 3 * k);
    EXPECT_EQ(faceIds(m).at(3 * k + 2), 3 * k + 2);
    EXPECT_EQ(m.faceVertexUV(k, 1), k);
    EXPECT_EQ(m.position(3 * k + 2).z, float(k));
  }

  std::string vertices;  // 200,000 vertices, some 3 MB
  for (int k = 0; k < 200000; ++k) vertices += "v " + std::to_string(k) + " 0.5 -1\n";
  struct Case {
    const char* name;
    std::string text, error;
  };
  const Case cases[] = {
      {"vertex defined later", "v 0 0 0\nv 1 0 0\nf 1 2 3\n" + vertices,
       "big.obj:3: vertex '3' does not exist"},
      {"normal defined later",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2//1 3//1\n" + vertices + "vn 0 0 1\n",
       "big.obj:4: normal '1' does not exist"},
      {"relative id back to the first vertex", vertices + "f 1 2 -200000\n",
       "big.obj:200001: face repeats vertex '-200000' on one edge"},
      {"texture vertex missing", vertices + "vt 0 0\nf 1/1 2/1 3/2\n",
       "big.obj:200002: texture vertex '2' does not exist"},
      {"bad number in the last piece", vertices + "v 1 2 x\n",
       "big.obj:200001: 'x' is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = parseObj(c.text, "big.obj");
    EXPECT_FALSE(r.mesh);
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(ObjFile, AWriteFailingHalfWayKeepsThePreviousFile) {
  // Enough records for the text to be made in dozens of pieces, more than are formatted ahead
  // of the writing at a time.
  const Mesh m = makePlane(1, 1, 600, 600);
  const fs::path dir = tempDir("fail");
  const fs::path target = dir / "big.obj";
  std::ofstream(target) << "# the previous file\n";
  // A file-size limit makes the write fail after a megabyte (its signal ignored, so write
  // reports it).
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1 << 20;
  ::setrlimit(RLIMIT_FSIZE, &small);
  std::string error;
  const bool written = writeObjFile(m, target.string(), &error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_NE(error.find("Cannot write"), std::string::npos) << error;
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "# the previous file\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  ASSERT_TRUE(writeObjFile(m, target.string(), &error)) << error;
  const auto read = readObjFile(target.string());
  ASSERT_TRUE(read.mesh) << read.error;
  EXPECT_EQ(read.mesh->positions(), m.positions());
  EXPECT_EQ(faceIds(*read.mesh), faceIds(m));
}
