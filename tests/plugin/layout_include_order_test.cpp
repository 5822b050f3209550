// The plug-in's folders depend on each other one way only: a file may include headers of its own
// folder and of folders further down the order, never of a folder above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Top to bottom. image/ and net/ share a rank: neither includes the other.
const std::vector<std::vector<std::string>> kRanks = {
    {"shell"}, {"tool"}, {"ui"}, {"stroke"}, {"links"}, {"data"}, {"image", "net"}, {"util"}};

int rankOf(const std::string& folder) {
  for (size_t i = 0; i < kRanks.size(); ++i)
    if (std::find(kRanks[i].begin(), kRanks[i].end(), folder) != kRanks[i].end()) return int(i);
  return -1;
}

struct Include {
  std::string file;  // relative to src/
  int line;
  std::string target;  // as written between the quotes
};

std::vector<Include> quotedIncludes(const fs::path& root) {
  std::vector<Include> found;
  const std::regex pattern(R"(^\s*#\s*include\s+"([^"]+)\")");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch m;
      if (std::regex_search(text, m, pattern))
        found.push_back({fs::relative(entry.path(), root).string(), line, m[1]});
    }
  }
  return found;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.find('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

TEST(PluginLayout, EverySourceLivesInAKnownFolder) {
  const fs::path root = fs::path(KELPRA_SOURCE_DIR) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string rel = fs::relative(entry.path(), root).string();
    EXPECT_GE(rankOf(folderOf(rel)), 0) << rel << " is outside the subsystem folders";
  }
}

TEST(PluginLayout, IncludesRunDownTheFolderOrder) {
  const auto includes = quotedIncludes(fs::path(KELPRA_SOURCE_DIR) / "src");
  ASSERT_FALSE(includes.empty());
  for (const auto& inc : includes) {
    const std::string from = folderOf(inc.file);
    const std::string to = folderOf(inc.target);
    const std::string where = inc.file + ":" + std::to_string(inc.line) + " includes " + inc.target;
    ASSERT_GE(rankOf(to), 0) << where << ": includes must name a subsystem folder";
    if (to == from) continue;
    EXPECT_GT(rankOf(to), rankOf(from)) << where << ": runs against the folder order";
  }
}

}  // namespace
