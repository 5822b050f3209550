// The language's built-in functions.
#include "mel/Builtins.h"

#include <fnmatch.h>
#include <regex.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include "core/Messages.h"
#include "mel/Evaluator.h"
#include "mel/Interpreter.h"
#include "mel/State.h"

namespace host::mel::detail {

namespace {

using Args = std::vector<Value>;
using Fn = std::function<CommandResult(const Args&, Interpreter&)>;

CommandResult ok(Value v = {}) { return CommandResult::success(std::move(v)); }
CommandResult err(std::string message) { return CommandResult::failure(std::move(message)); }

// A raw entry whose argument count is checked before `fn` runs.
void addFunction(CommandTable& table, const std::string& name, size_t min, size_t max, Fn fn) {
  CommandSpec spec;
  spec.name = name;
  // A raw entry receives the plain argument values, unlike the flag commands in addSystem, which
  // get a ParsedCall. The lambda owns its copies of name and fn because it outlives this call.
  spec.raw = [name, min, max, fn = std::move(fn)](const Args& args, Interpreter& in) {
    if (args.size() < min || args.size() > max) {
      std::string count =
          min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
      // The plural follows max, so a range reads "1 to 2 arguments" and a single count reads "1
      // argument".
      return err(name + " takes " + count + " argument" + (max == 1 ? "" : "s") + ", got " +
                 std::to_string(args.size()));
    }
    return fn(args, in);
  };
  table.add(std::move(spec));
}

// Puts one space between arguments. Without arguments the text is empty, which is what a bare
// error or warning call reports.
std::string joined(const Args& args) {
  std::string text;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) text += ' ';
    text += args[i].asString();
  }
  return text;
}

std::string mapChars(std::string text, int (*f)(int)) {
  // The cast matters because toupper and tolower are undefined for negative char values other than
  // EOF. Bytes are mapped one at a time, so the length stays the same.
  for (char& c : text) c = static_cast<char>(f(static_cast<unsigned char>(c)));
  return text;
}

// int when every argument is an int, else float: min, max, abs keep MEL's integer results.
bool allInts(const Args& args) {
  // all_of is true for an empty list, but min, max and clamp fix their argument counts, so that
  // case does not reach here.
  return std::all_of(args.begin(), args.end(),
                     [](const Value& v) { return v.type() == Type::Int; });
}

// A uniform double in [0, 1) from the interpreter's generator, the same on every platform.
double uniform(Interpreter& in) { return static_cast<double>(in.state().rng()) / 4294967296.0; }

void addPrinting(CommandTable& t) {
  // print: scalars as they are; arrays one element per line.
  addFunction(t, "print", 1, 1, [](const Args& a, Interpreter&) {
    const Value& v = a[0];
    if (!v.isArray()) {
      // A scalar gets no newline, while each array element below ends with one. An empty array
      // emits an empty text.
      emitMessage(MessageKind::Output, v.asString());
      return ok();
    }
    std::string text;
    for (size_t i = 0; i < v.arraySize(); ++i) text += v.element(i).asString() + "\n";
    emitMessage(MessageKind::Output, text);
    return ok();
  });
  // error emits nothing itself: it fails the call with the joined text, whereas warning emits its
  // text and succeeds.
  addFunction(t, "error", 0, 100, [](const Args& a, Interpreter&) { return err(joined(a)); });
  addFunction(t, "warning", 0, 100, [](const Args& a, Interpreter&) {
    emitMessage(MessageKind::Warning, joined(a));
    return ok();
  });
}

void addStrings(CommandTable& t) {
  addFunction(t, "substring", 3, 3, [](const Args& a, Interpreter&) {
    // 1-based, inclusive; out-of-range bounds are clamped.
    std::string s = a[0].asString();
    // substring("hello", 2, 3) has from = 2 and to = 3, so it returns substr(1, 2) = "el". An end
    // of 99 would be cut to 5.
    long long from = std::max(1, a[1].asInt()),
              to = std::min<long long>(a[2].asInt(), static_cast<long long>(s.size()));
    // This catches reversed bounds, an empty string and a start past the end, so the substr below
    // gets a start inside s.
    if (to < from) return ok(std::string());
    return ok(s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)));
  });
  addFunction(t, "strcmp", 2, 2, [](const Args& a, Interpreter&) {
    int c = a[0].asString().compare(a[1].asString());
    // compare promises only the sign of its result, so it is reduced to -1, 0 or 1 for scripts.
    return ok(c < 0 ? -1 : c > 0 ? 1 : 0);
  });
  addFunction(t, "strip", 1, 1, [](const Args& a, Interpreter&) {
    std::string s = a[0].asString();
    size_t b = s.find_first_not_of(" \t\n\r");
    // A text of nothing but whitespace has no first character to keep; returning here keeps npos
    // out of the arithmetic below.
    if (b == std::string::npos) return ok(std::string());
    size_t e = s.find_last_not_of(" \t\n\r");
    return ok(s.substr(b, e - b + 1));
  });
  addFunction(t, "toupper", 1, 1,
              [](const Args& a, Interpreter&) { return ok(mapChars(a[0].asString(), ::toupper)); });
  addFunction(t, "tolower", 1, 1,
              [](const Args& a, Interpreter&) { return ok(mapChars(a[0].asString(), ::tolower)); });
  addFunction(t, "startsWith", 2, 2, [](const Args& a, Interpreter&) {
    std::string s = a[0].asString(), p = a[1].asString();
    // compare clips its range to the end of s, so a prefix longer than s is merely unequal. An
    // empty prefix gives 1.
    return ok(s.compare(0, p.size(), p) == 0 && s.size() >= p.size() ? 1 : 0);
  });
  addFunction(t, "endsWith", 2, 2, [](const Args& a, Interpreter&) {
    std::string s = a[0].asString(), p = a[1].asString();
    // The size test must come first: the subtraction is unsigned and would wrap for a suffix
    // longer than s, making compare throw std::out_of_range.
    return ok(s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0 ? 1 : 0);
  });
  // match(regex, string): the first part of the string the (extended POSIX) expression matches.
  addFunction(t, "match", 2, 2, [](const Args& a, Interpreter&) {
    regex_t re;
    std::string pattern = a[0].asString(), subject = a[1].asString();
    // A failed regcomp leaves nothing for regfree to release, so the error returns at once.
    if (regcomp(&re, pattern.c_str(), REG_EXTENDED) != 0)
      return err("match: invalid regular expression \"" + pattern + "\"");
    regmatch_t m;
    std::string found;
    // match("[0-9]+", "ab12c") has rm_so = 2 and rm_eo = 4, which gives "12". No match and a match
    // of zero length both give an empty string.
    if (regexec(&re, subject.c_str(), 1, &m, 0) == 0 && m.rm_so >= 0)
      found = subject.substr(static_cast<size_t>(m.rm_so), static_cast<size_t>(m.rm_eo - m.rm_so));
    regfree(&re);
    return ok(found);
  });
  // gmatch(string, glob): 1 when the whole string matches the wildcard pattern (* ? [abc]).
  addFunction(t, "gmatch", 2, 2, [](const Args& a, Interpreter&) {
    // fnmatch takes the pattern first, the reverse of the script's order. With flags 0, * also
    // matches '/' and a leading dot. Any nonzero result, including an fnmatch error, counts as no
    // match.
    return ok(fnmatch(a[1].asString().c_str(), a[0].asString().c_str(), 0) == 0 ? 1 : 0);
  });
  addFunction(t, "stringArrayContains", 2, 2, [](const Args& a, Interpreter&) {
    std::vector<std::string> items = a[1].asStringArray();
    // An element has to equal the text exactly, case included; no wildcards apply.
    return ok(std::find(items.begin(), items.end(), a[0].asString()) != items.end() ? 1 : 0);
  });
  // stringToStringArray(string, separators): the pieces between any of the separator characters.
  addFunction(t, "stringToStringArray", 2, 2, [](const Args& a, Interpreter&) {
    std::string s = a[0].asString(), sep = a[1].asString();
    std::vector<std::string> out;
    std::string piece;
    for (char c : s) {
      if (sep.find(c) != std::string::npos) {
        // Empty pieces are dropped, so "a,,b," split on "," gives {"a", "b"}. If no separator
        // occurs, the whole string is the one piece.
        if (!piece.empty()) out.push_back(piece);
        piece.clear();
      } else {
        piece += c;
      }
    }
    if (!piece.empty()) out.push_back(piece);
    return ok(std::move(out));
  });
  addFunction(t, "stringArrayToString", 2, 2, [](const Args& a, Interpreter&) {
    std::vector<std::string> items = a[0].asStringArray();
    std::string sep = a[1].asString(), out;
    // The separator goes in front of each element but the first, so none trails. An empty array
    // gives an empty string.
    for (size_t i = 0; i < items.size(); ++i) out += (i ? sep : "") + items[i];
    return ok(out);
  });
  addFunction(t, "sort", 1, 1, [](const Args& a, Interpreter&) {
    // The arguments are const, so the sort works on v and the sorted array is the command's
    // result. Scalars and other array types end in the error below.
    Value v = a[0];
    switch (v.type()) {
      case Type::IntArray: std::sort(v.intArray().begin(), v.intArray().end()); break;
      case Type::FloatArray: std::sort(v.floatArray().begin(), v.floatArray().end()); break;
      case Type::StringArray: std::sort(v.stringArray().begin(), v.stringArray().end()); break;
      default: return err("sort needs an int, float or string array");
    }
    return ok(std::move(v));
  });
}

void addMath(CommandTable& t) {
  // Takes its argument as a float and returns a float, so floor(2.7) is 2.0 and not an int. The
  // type of f also picks the double overload of each std function.
  auto unary = [&](const char* name, double (*f)(double)) {
    addFunction(t, name, 1, 1, [f](const Args& a, Interpreter&) { return ok(f(a[0].asFloat())); });
  };
  unary("floor", std::floor);
  unary("ceil", std::ceil);
  unary("sqrt", std::sqrt);
  unary("sin", std::sin);
  unary("cos", std::cos);
  unary("tan", std::tan);
  unary("exp", std::exp);
  unary("log", std::log);
  addFunction(t, "abs", 1, 1, [](const Args& a, Interpreter&) {
    if (a[0].type() == Type::Int) {
      int v = a[0].asInt();
      // Negating as unsigned avoids signed overflow for the lowest int, -2147483648, which in
      // two's complement comes back as itself.
      return ok(v < 0 ? static_cast<int>(0u - static_cast<unsigned>(v)) : v);
    }
    return ok(std::fabs(a[0].asFloat()));
  });
  addFunction(t, "pow", 2, 2, [](const Args& a, Interpreter&) {
    // The result is a float even for two ints, unlike min, max and abs.
    return ok(std::pow(a[0].asFloat(), a[1].asFloat()));
  });
  addFunction(t, "min", 2, 2, [](const Args& a, Interpreter&) {
    // One float argument moves the whole comparison to floats: min(2, 3) is the int 2, but min(2,
    // 3.5) is 2.0.
    if (allInts(a)) return ok(std::min(a[0].asInt(), a[1].asInt()));
    return ok(std::min(a[0].asFloat(), a[1].asFloat()));
  });
  addFunction(t, "max", 2, 2, [](const Args& a, Interpreter&) {
    if (allInts(a)) return ok(std::max(a[0].asInt(), a[1].asInt()));
    return ok(std::max(a[0].asFloat(), a[1].asFloat()));
  });
  // clamp(min, max, value)
  addFunction(t, "clamp", 3, 3, [](const Args& a, Interpreter&) {
    // The lower bound is applied last and so wins if the bounds are reversed: clamp(0, 10, 15)
    // gives max(0, 10) = 10, and clamp(10, 0, 5) gives max(10, 0) = 10.
    if (allInts(a)) return ok(std::max(a[0].asInt(), std::min(a[1].asInt(), a[2].asInt())));
    return ok(std::max(a[0].asFloat(), std::min(a[1].asFloat(), a[2].asFloat())));
  });
  // rand(max) or rand(min, max): a float in [min, max).
  addFunction(t, "rand", 1, 2, [](const Args& a, Interpreter& in) {
    // back() is the upper bound in both forms, being either the only argument or the second.
    // rand(2, 6) with a uniform draw of 0.25 gives 2 + 4 * 0.25 = 3.
    double lo = a.size() == 2 ? a[0].asFloat() : 0.0, hi = a.back().asFloat();
    return ok(lo + (hi - lo) * uniform(in));
  });
  addFunction(t, "seed", 1, 1, [](const Args& a, Interpreter& in) {
    // A negative seed wraps into the unsigned range: -1 becomes 4294967295.
    in.seed(static_cast<std::uint32_t>(a[0].asInt()));
    return ok();
  });
}

void addIntrospection(CommandTable& t) {
  addFunction(t, "exists", 1, 1, [](const Args& a, Interpreter& in) {
    std::string name = a[0].asString();
    // Special forms have a test of their own, next to the table and the procs. Variables are not
    // looked up here, as they are in whatIs.
    return ok(isSpecialForm(name) || in.commands().contains(name) || in.procExists(name) ? 1 : 0);
  });
  addFunction(t, "whatIs", 1, 1, [](const Args& a, Interpreter& in) {
    std::string name = a[0].asString();
    if (!name.empty() && name[0] == '$') {
      InterpreterState& st = in.state();
      if (!st.frames.empty())
        for (auto it = st.frame().scopes.rbegin(); it != st.frame().scopes.rend(); ++it) {
          auto found = it->find(name);
          if (found != it->end())
            return ok(std::string(typeName(found->second.type)) + " variable");
        }
      return ok(std::string("Unknown"));
    }
    // Commands are tested before procs, so a name held by both is reported as a command.
    if (isSpecialForm(name) || in.commands().contains(name)) return ok(std::string("Command"));
    auto proc = in.state().procs.find(name);
    if (proc != in.state().procs.end()) {
      const std::string& file = proc->second->sourceName;
      return ok(file.empty() ? std::string("Mel procedure entered interactively.")
                             : "Mel procedure found in: " + file);
    }
    return ok(std::string("Unknown"));
  });
}

void addSystem(CommandTable& t) {
  // timerX: seconds since the interpreter started; timerX -st T: seconds since T.
  CommandSpec timer;
  timer.name = "timerX";
  timer.flags = {FlagSpec{"st", "startTime", {ArgType::Float}}};
  timer.handler = [](const ParsedCall& call, Interpreter& in) {
    // steady_clock does not jump when the system time is changed, so differences stay meaningful:
    // with now at 12.5, timerX -st 10 gives 2.5.
    double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - in.state().started)
            .count();
    return ok(call.has("startTime") ? now - call.floatValue("startTime") : now);
  };
  t.add(std::move(timer));

  CommandSpec about;
  about.name = "about";
  about.flags = {FlagSpec{"v", "version", {}}, FlagSpec{"api", "apiVersion", {}},
                 FlagSpec{"os", "operatingSystem", {}}, FlagSpec{"p", "product", {}}};
  about.handler = [](const ParsedCall& call, Interpreter&) {
    // The flags are tried in this fixed order and the first one present answers, so a call with
    // both -version and -product gets the product.
    if (call.has("apiVersion")) return ok(201414);
    if (call.has("operatingSystem")) return ok(std::string("linux64"));
    if (call.has("product")) return ok(std::string("Kelpra host 2014"));
    if (call.has("version")) return ok(std::string("2014"));
    return err("about: give a flag, e.g. -version");
  };
  t.add(std::move(about));
}

}  // namespace

// Adds each group to the table. The result of table.add is not looked at along the way, so a name
// that is already taken keeps its earlier entry and registration carries on.
void registerBuiltins(CommandTable& table) {
  addPrinting(table);
  addStrings(table);
  addMath(table);
  addIntrospection(table);
  addSystem(table);
}

}  // namespace host::mel::detail
