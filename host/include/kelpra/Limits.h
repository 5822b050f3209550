// The limits the host and the plug-in hold every input to, in one place. Each is checked before
// anything of that size is allocated, so no file, header, script or server can make either
// side ask for unbounded memory or time. Fuzz builds (KELPRA_FUZZ_LIMITS) use a smaller picture
// limit, so that the largest picture a fuzzed header may ask for fits in a fuzzer's memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelpra::limits {

// --- Pictures (every reader and writer, the host's and the plug-in's) --------------------------
// Pixels a side of a picture.
inline constexpr std::uint32_t kPictureSide = 65536;
// Pixels of a picture in all (16384 x 16384).
#ifdef KELPRA_FUZZ_LIMITS
inline constexpr std::uint64_t kPicturePixels = std::uint64_t(1) << 22;
#else
inline constexpr std::uint64_t kPicturePixels = std::uint64_t(1) << 28;
#endif
// A header is believed only when the file could hold what it announces: its decoded bytes at
// most this many times the file's size (compressed formats pack well, but not more) ...
inline constexpr std::uint64_t kPictureDecodeRatio = 4096;
// ... or at most this many bytes whatever the file's size.
inline constexpr std::uint64_t kPictureAlwaysPlausibleBytes = std::uint64_t(1) << 20;

// --- Network -------------------------------------------------------------------------------------
// Bytes of a body fetched from a server (the version check's answer is a few bytes).
inline constexpr std::size_t kFetchedBodyBytes = 64 * 1024;

// --- Ramps ---------------------------------------------------------------------------------------
// Entries of one ramp, as an entry string or through the ramp attribute.
inline constexpr std::size_t kRampEntries = 4096;

// --- Meshes --------------------------------------------------------------------------------------
// Vertices of one mesh, whoever makes it (files, primitives, the API).
inline constexpr std::size_t kMeshVertices = std::size_t(1) << 24;

// --- MEL -----------------------------------------------------------------------------------------
// Nested proc calls and nested execute / eval / source.
inline constexpr int kMelCallDepth = 256;
// Nested blocks and parenthesised expressions in one text.
inline constexpr int kMelParseDepth = 200;
// Depth of one expression tree (long operator chains).
inline constexpr int kMelExpressionHeight = 1000;
// Elements an index assignment may grow an array to.
inline constexpr std::size_t kMelArrayElements = std::size_t(1) << 24;
// Bytes a string concatenation may produce.
inline constexpr std::size_t kMelStringBytes = std::size_t(1) << 28;
// Bytes the values of all variables together may hold.
inline constexpr std::size_t kMelValueBytes = std::size_t(1) << 30;
// Bytes of a script file `source` reads.
inline constexpr std::uintmax_t kMelScriptFileBytes = std::uintmax_t(64) << 20;

// --- Other files ---------------------------------------------------------------------------------
// Bytes of the option-variable file (far beyond any real preferences file).
inline constexpr std::uintmax_t kOptionVarFileBytes = std::uintmax_t(64) << 20;
// Bytes of a scene file.
inline constexpr std::uintmax_t kSceneFileBytes = std::uintmax_t(1) << 31;

}  // namespace kelpra::limits
