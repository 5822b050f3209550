// Result slots, command undo steps and argument lists from MEL values.
#include "app/CommandRuntime.h"

#include <vector>

namespace host {

namespace detail {

namespace {

// Runs command objects as undo steps and converts their arguments. Result slots form one shared
// stack: a ResultScope pushes its own slot and pops it when it ends, and currentResultSlot returns
// the top one. Undo and redo of a CommandStep go through runStep, which opens such a scope.
std::vector<CommandResultSlot*>& slotStack() {
  static std::vector<CommandResultSlot*> stack;
  return stack;
}

}  // namespace

ResultScope::ResultScope() { slotStack().push_back(&slot_); }

// Pops whatever is on top, so scopes must end in the reverse order of their creation, as local
// variables do.
ResultScope::~ResultScope() { slotStack().pop_back(); }

CommandResultSlot& currentResultSlot() {
  static CommandResultSlot scratch;
  auto& stack = slotStack();
  if (stack.empty()) {
    // Reset on each request, so a value or error mark left by an earlier caller does not carry
    // over.
    scratch = CommandResultSlot();
    return scratch;
  }
  return *stack.back();
}

}  // namespace detail

namespace {

MStatus runStep(MPxCommand& command, bool undo, const std::string& description) {
  // Without its own slot, a result set during undo or redo would land in that of the command that
  // asked for it.
  detail::ResultScope scope;
  MStatus s = undo ? command.undoIt() : command.redoIt();
  if (s) return MS::kSuccess;
  return MStatus(s.statusCode(), description + ": " + (undo ? "undo" : "redo") +
                                     " failed: " + s.errorString().asStdString());
}

}  // namespace

MStatus CommandStep::undo() { return runStep(*command_, true, description_); }

MStatus CommandStep::redo() { return runStep(*command_, false, description_); }

MArgList argListFromValues(const std::vector<mel::Value>& values) {
  MArgList list;
  auto addScalar = [&](const mel::Value& v) {
    switch (v.type()) {
      case mel::Type::Int: list.addArg(v.asInt()); break;
      case mel::Type::Float: list.addArg(v.asFloat()); break;
      case mel::Type::String: list.addArg(MString(v.asString())); break;
      case mel::Type::Vector: {
        mel::Vector3 p = v.asVector();
        list.addArg(p.x);
        list.addArg(p.y);
        list.addArg(p.z);
        break;
      }
      default: break;
    }
  };
  // Order is kept while flattening: an array of 1, 2 followed by the vector 3, 4, 5 gives five
  // arguments.
  for (const mel::Value& v : values) {
    if (v.isArray()) {
      for (size_t i = 0; i < v.arraySize(); ++i) addScalar(v.element(i));
    } else {
      addScalar(v);
    }
  }
  return list;
}

std::string describeArgs(const std::string& command, const MArgList& args) {
  std::string out = command;
  for (unsigned int i = 0; i < args.length(); ++i) {
    const MArgList::Arg* a = args.at(i);
    std::string word = args.asString(i).asStdString();
    bool quote = a->kind == MArgList::Kind::String &&
                 (word.empty() || word.find_first_of(" \t\"") != std::string::npos);
    out += ' ';
    if (quote) {
      out += '"';
      for (char c : word) {
        // Escaping applies only inside quoted words: a "b becomes "a \"b", while an unquoted word
        // keeps its backslashes as they are.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
      }
      out += '"';
    } else {
      out += word;
    }
  }
  return out;
}

}  // namespace host
