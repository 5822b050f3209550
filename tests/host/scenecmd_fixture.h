// A fresh application for scene command tests: runs MEL and shows results and errors as text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "app/Application.h"
#include "core/Messages.h"
#include "mel/Value.h"

namespace scenecmd_test {

inline host::Application::Options inMemory() {
  host::Application::Options o;
  o.persistPrefs = false;
  return o;
}

// A result as one line: array elements joined by blanks, floats as MEL prints them.
inline std::string show(const host::mel::Value& v) {
  if (!v.isArray()) return v.asString();
  std::string out;
  for (size_t i = 0; i < v.arraySize(); ++i) out += (i ? " " : "") + v.element(i).asString();
  return out;
}

struct Session {
  host::Application app{inMemory()};

  // Runs `text` as typed input (one undo step per command). Returns the result of its last
  // statement, or "error: " and the first error.
  std::string run(std::string_view text) {
    host::ScopedMessageCapture capture;
    host::mel::ExecuteOptions options;
    options.reportErrors = false;
    auto r = app.execute(text, options);
    if (!r.ok) return "error: " + r.error;
    return show(r.value);
  }
  // Runs `text`, which must succeed.
  std::string ok(std::string_view text) {
    std::string out = run(text);
    EXPECT_EQ(out.rfind("error: ", 0), std::string::npos) << text << " → " << out;
    return out;
  }
};

// A folder of its own for a test, emptied first.
inline std::filesystem::path tempFolder(const std::string& name) {
  const char* base = std::getenv("KELPRA_TEST_TMP");
  std::filesystem::path dir =
      std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
      ("scenecmd_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace scenecmd_test
