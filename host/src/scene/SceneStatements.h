// Reading a scene file's text into plain command statements. A scene file is MEL, but only the
// simplest kind: one command word per statement, followed by flags and literal values, ended by
// ';'. Variables, expressions, blocks, backquotes and procs are refused here, before anything
// runs, so opening a scene can never evaluate code.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// One argument as written: a flag ("-n"), a quoted string, a number, or a bare word (a name).
struct SceneArg {
  enum class Kind { Flag, String, Number, Word };
  Kind kind = Kind::Word;
  std::string text;  // the flag without its dash, the string unescaped, the number as written
};

struct SceneStatement {
  std::string command;
  std::vector<SceneArg> args;
  int line = 0;  // where the command word stands, from 1
};

// The text's statements in order. Fails (nothing, with "line N: reason" in *error) on anything
// that is not a plain statement, on an unterminated string and on a statement the text ends in.
std::optional<std::vector<SceneStatement>> readSceneStatements(std::string_view text,
                                                               std::string* error);

// `text` as a MEL string literal, quotes included ("a\"b" for a"b; newlines, tabs and
// backslashes escaped), so names and values can never end the literal early.
std::string melQuoted(std::string_view text);

}  // namespace host
