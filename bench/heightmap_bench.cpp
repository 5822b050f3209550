// Picture readers and writers on a 4096 x 4096 16-bit grey picture, each against a floor measured
// in the same run: readers against building the rows of colours and heights alone
// (BM_BuildRowsOnly, the cost of the picture's data model), writers against writing the file's
// bytes in one go (BM_WriteBytesOnly). The counter "vs_floor" is the case's time over its floor's.
// Conversions (the height-map command's convert mode) run through the streaming converter against
// reading the whole picture and saving it (BM_ConvertWhole), the counter "vs_whole".
// The height-map command itself: BM_Import4096 and BM_Export4096 (the same picture onto and from
// a 4096 x 4096 grid) against BM_Convert4096 (the command's conversion of that picture to P5),
// the counter "vs_convert"; BM_Export16384 writes a 16384 x 16384 picture from a small grid.
// Their counter "peak_vs_samples" is the peak memory the case adds to what was resident before
// it (the mesh is made before), over the bytes of the picture's 16-bit samples.
#include "image/STHeightMapCmd.h"
#include "image/STImage.h"
#include "image/STImageConverter.h"

#include <maya/MArgList.h>

#include "app/Application.h"
#include "core/Messages.h"
#include "mesh/Mesh.h"
#include "mesh/Primitives.h"
#include "scene/MeshAccess.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSide = 4096;

std::string scratch(const char* name) {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("kelpra-heightmap-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return (dir / name).string();
}

// The binary and text PGM of one random picture, written once.
const std::string& binaryPgm() {
  static const std::string file = [] {
    const std::string f = scratch("in.pgm");
    std::ofstream out(f, std::ios::binary);
    out << "P5\n" << kSide << " " << kSide << "\n65535\n";
    std::mt19937 random(7);
    std::vector<char> row(kSide * 2);
    for (uint32_t y = 0; y < kSide; ++y) {
      for (char& c : row) c = char(random());
      out.write(row.data(), std::streamsize(row.size()));
    }
    return f;
  }();
  return file;
}

const std::string& textPgm() {
  static const std::string file = [] {
    STImage image;
    image.readFile(binaryPgm().c_str());
    image.asciiPnm = true;
    const std::string f = scratch("in-text.pgm");
    image.saveFile(f.c_str());
    return f;
  }();
  return file;
}

const std::string& tiff() {
  static const std::string file = [] {
    STImage image;
    image.readFile(binaryPgm().c_str());
    const std::string f = scratch("in.tif");
    image.saveFile(f.c_str());
    return f;
  }();
  return file;
}

double gRowsSeconds = 0;
double gWriteSeconds = 0;

void reportAgainst(benchmark::State& state, double seconds, double floor) {
  state.counters["vs_floor"] = floor > 0 ? seconds / floor : 0;
}

// What every reader must at least do: fill kSide rows of colours and of heights, each row in one
// allocation.
void BM_BuildRowsOnly(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    STImage image;
    for (uint32_t y = 0; y < kSide; ++y) {
      MColorArray colours;
      MDoubleArray heights;
      colours.assignGenerated(kSide, [](unsigned x) {
        const float v = float(x) / kSide;
        return MColor(v, v, v, 1.0f);
      });
      heights.assignGenerated(kSide, [](unsigned x) { return double(float(x) / kSide); });
      image.pixels.push_back(std::move(colours));
      image.heights.push_back(std::move(heights));
    }
    benchmark::DoNotOptimize(image.heights.back()[0]);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  gRowsSeconds = total / double(state.iterations());
}

// What every 16-bit writer must at least do: write the samples' bytes.
void BM_WriteBytesOnly(benchmark::State& state) {
  const std::vector<char> bytes(std::size_t(kSide) * kSide * 2, 'x');
  const std::string out = scratch("raw.bin");
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
      state.SkipWithError("write failed");
    if (f) std::fclose(f);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  gWriteSeconds = total / double(state.iterations());
}

template <class Setup>
void readCase(benchmark::State& state, Setup file) {
  const std::string& name = file();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    STImage image;
    if (!image.readFile(name.c_str())) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(image.heights.front()[0]);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  reportAgainst(state, total / double(state.iterations()), gRowsSeconds);
}

void BM_ReadBinaryPgm(benchmark::State& state) { readCase(state, binaryPgm); }
void BM_ReadTextPgm(benchmark::State& state) { readCase(state, textPgm); }
void BM_ReadTiff(benchmark::State& state) { readCase(state, tiff); }

void saveCase(benchmark::State& state, const char* name, bool ascii) {
  STImage image;
  image.readFile(binaryPgm().c_str());
  image.asciiPnm = ascii;
  const std::string out = scratch(name);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!image.saveFile(out.c_str())) state.SkipWithError("save failed");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  reportAgainst(state, total / double(state.iterations()), gWriteSeconds);
}

void BM_SaveBinaryPgm(benchmark::State& state) { saveCase(state, "out.pgm", false); }
void BM_SaveTiff(benchmark::State& state) { saveCase(state, "out.tif", false); }

// One conversion of each kind, by file: input and output name.
struct Conversion {
  const std::string& (*input)();
  const char* output;
};
const Conversion kConversions[] = {
    {binaryPgm, "convert.tif"}, {tiff, "convert.pgm"}, {textPgm, "convert-raw.pgm"}};
double gWholeSeconds[3] = {};

void copyDescription(const STImage& from, STImage& to) {
  to.width = from.width;
  to.height = from.height;
  to.bitDepth = from.bitDepth;
  to.bytesPerSample = from.bytesPerSample;
  to.channels = from.channels;
  to.sampleFormat = from.sampleFormat;
  to.planarConfig = from.planarConfig;
}

// Mean seconds of convert(input, output, state) over the benchmark's iterations, for conversion
// state.range(0).
template <class Convert>
double timeConversion(benchmark::State& state, Convert convert) {
  const Conversion& c = kConversions[state.range(0)];
  const std::string& in = c.input();
  const std::string out = scratch(c.output);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    STImage input(in.c_str());
    STImage output(out.c_str());
    convert(input, output, state);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return total / double(state.iterations());
}

// The conversion as the whole picture goes: read, move the rows to the output, save.
void BM_ConvertWhole(benchmark::State& state) {
  gWholeSeconds[state.range(0)] =
      timeConversion(state, [](STImage& input, STImage& output, benchmark::State& s) {
        if (!input.readFile()) s.SkipWithError("read failed");
        output.takeRows(input);
        copyDescription(input, output);
        if (!output.saveFile()) s.SkipWithError("save failed");
      });
}

void BM_ConvertStreamed(benchmark::State& state) {
  const double seconds =
      timeConversion(state, [](STImage& input, STImage& output, benchmark::State& s) {
        STImageConverter converter(input, output);
        if (!converter.read() || !converter.save()) s.SkipWithError("conversion failed");
      });
  const double whole = gWholeSeconds[state.range(0)];
  state.counters["vs_whole"] = whole > 0 ? seconds / whole : 0;
}

// --- the height-map command --------------------------------------------------------------------

// Resident memory figures of this process in bytes, from /proc/self/status ("VmRSS", "VmHWM").
std::size_t memoryFigure(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0)
      return std::size_t(std::stoull(line.substr(std::strlen(key) + 1))) * 1024;
  return 0;
}

// Starts a new peak of resident memory; returns the resident bytes now.
std::size_t startPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return memoryFigure("VmRSS");
}

struct Session {
  host::Application app{[] {
    host::Application::Options o;
    o.persistPrefs = false;
    return o;
  }()};
};

Session& session() {
  static Session s;
  return s;
}

// A grid mesh of side x side vertices, one unit wide, under the transform `name`.
void makeGrid(const char* name, int side) {
  auto xf = session().app.scene().createNode("transform", name);
  MStatus status;
  host::createMeshShape(std::make_shared<host::Mesh>(host::makePlane(1, 1, side - 1, side - 1)),
                        xf->handle(), &status);
}

const char* bigGrid() {
  static const char* name = [] {
    makeGrid("grid4096", int(kSide));
    return "grid4096";
  }();
  return name;
}

template <class... A>
MStatus heightMap(A... arguments) {
  MArgList args;
  (args.addArg(arguments), ...);
  host::ScopedMessageCapture quiet;
  STHeightMap command;
  return command.doIt(args);
}

double gConvertSeconds = 0;

// Times run() over the benchmark's iterations; reports the mean and the peak memory counters.
template <class Run>
double timeCommand(benchmark::State& state, std::size_t sampleBytes, Run run) {
  double total = 0;
  std::size_t peak = 0;
  int iteration = 0;
  for (auto _ : state) {
    const std::size_t before = startPeak();
    const auto start = std::chrono::steady_clock::now();
    if (!run(iteration++)) state.SkipWithError("command failed");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t high = memoryFigure("VmHWM");
    peak = std::max(peak, high > before ? high - before : 0);
  }
  state.counters["peak_MB"] = double(peak) / (1 << 20);
  state.counters["peak_vs_samples"] = double(peak) / double(sampleBytes);
  return total / double(state.iterations());
}

constexpr std::size_t kSamples4096 = std::size_t(kSide) * kSide * 2;

void BM_Convert4096(benchmark::State& state) {
  const std::string out = scratch("convert4096.pgm");
  gConvertSeconds = timeCommand(state, kSamples4096, [&](int) {
    return heightMap("-convertimage", binaryPgm().c_str(), out.c_str());
  });
}

void BM_Import4096(benchmark::State& state) {
  const char* grid = bigGrid();
  const std::string& in = binaryPgm();
  // The scale alternates, so every iteration moves every vertex.
  const double seconds = timeCommand(state, kSamples4096, [&](int i) {
    return heightMap("-open", in.c_str(), "-mn", grid, "-hs", i % 2 ? 2.0 : 1.0);
  });
  state.counters["vs_convert"] = gConvertSeconds > 0 ? seconds / gConvertSeconds : 0;
}

// The same import from the picture saved as a 16-bit TIFF.
void BM_Import4096Tiff(benchmark::State& state) {
  const char* grid = bigGrid();
  const std::string& in = tiff();
  const double seconds = timeCommand(state, kSamples4096, [&](int i) {
    return heightMap("-open", in.c_str(), "-mn", grid, "-hs", i % 2 ? 2.0 : 1.0);
  });
  state.counters["vs_convert"] = gConvertSeconds > 0 ? seconds / gConvertSeconds : 0;
}

void BM_Export4096(benchmark::State& state) {
  const char* grid = bigGrid();
  const std::string out = scratch("export4096.pgm");
  const double seconds = timeCommand(state, kSamples4096, [&](int) {
    return heightMap("-save", out.c_str(), "-mn", grid, "-ew", int(kSide), "-eh", int(kSide),
                     "-imd", 16, "-ech", 1, "-rmin", -1.0, "-rmax", 1.0);
  });
  state.counters["vs_convert"] = gConvertSeconds > 0 ? seconds / gConvertSeconds : 0;
}

void BM_Export16384(benchmark::State& state) {
  makeGrid("grid64", 64);
  const std::string out = scratch("export16384.pgm");
  const std::size_t samples = std::size_t(16384) * 16384 * 2;
  timeCommand(state, samples, [&](int) {
    return heightMap("-save", out.c_str(), "-mn", "grid64", "-ew", 16384, "-eh", 16384, "-imd", 16,
                     "-ech", 1, "-rmin", -1.0, "-rmax", 1.0);
  });
  std::filesystem::remove(out);
}

}  // namespace

BENCHMARK(BM_BuildRowsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteBytesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBinaryPgm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTextPgm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTiff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveBinaryPgm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveTiff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convert4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Import4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Import4096Tiff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Export4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Export16384)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(binaryPgm()).parent_path(), ignored);
  return 0;
}
// 0: binary PGM to TIFF, 1: TIFF to binary PGM, 2: text PGM to binary PGM.
BENCHMARK(BM_ConvertWhole)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertStreamed)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
