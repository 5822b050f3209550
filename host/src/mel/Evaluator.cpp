// The MEL evaluator: statements, expressions, variables and scopes, calls of procs and commands.
#include "mel/Evaluator.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <unordered_set>

#include "core/InputFile.h"
#include "core/Messages.h"
#include "mel/Operators.h"

namespace host::mel::detail {

namespace {

// The names the evaluator handles itself, in the order of SpecialForm after None.
constexpr const char* kSpecialForms[] = {"catch", "catchQuiet", "clear",   "eval",
                                         "size",  "source",     "tokenize"};
// From Catch on, each value is its name's index in kSpecialForms plus one, so a new form must go
// in at the same place in both lists. The signed char base matches the field in which call()
// stores the looked-up form at each call site.
enum class SpecialForm : signed char {
  Unknown = -1,  // not looked up yet (Expr::specialForm)
  None,
  Catch,
  CatchQuiet,
  Clear,
  Eval,
  Size,
  Source,
  Tokenize
};

// Returns the index plus one, to step over None: "size" is at index 4 and becomes 5, which is
// Size. The match is exact, including case.
SpecialForm specialFormOf(std::string_view name) {
  for (size_t i = 0; i < std::size(kSpecialForms); ++i)
    if (name == kSpecialForms[i]) return static_cast<SpecialForm>(i + 1);
  return SpecialForm::None;
}

// The lowest address of this thread's stack, or null when unknown. Looked up once per thread:
// for the main thread the C library reads it from /proc/self/maps, which costs every program
// run a noticeable part of its start-up when done at each top-level execution.
const char* stackLowEnd() {
  thread_local const char* const low = [] {
    pthread_attr_t attr;
    void* bottom = nullptr;
    size_t size = 0;
    // The attributes need destroying only after a successful call. On failure bottom stays null,
    // which stackBudgetHere answers with a fixed budget.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstack(&attr, &bottom, &size);
      pthread_attr_destroy(&attr);
    }
    return static_cast<const char*>(bottom);
  }();
  return low;
}

// Half of the stack left to this thread, so the guard trips well before the real end.
size_t stackBudgetHere() {
  const char* low = stackLowEnd();
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  // Without a known low end, or with an address not above it, a fixed 1 MiB is used, since the
  // subtraction below would be meaningless or wrap around.
  if (!low || here <= low) return size_t(1) << 20;
  // The stack grows downwards, so here - low is what remains: with 8 MiB left the budget is 4 MiB.
  // The other half is left for code that runs between two checkStack calls, such as command
  // handlers.
  return static_cast<size_t>(here - low) / 2;
}

// How a statement ended. Anything but Normal stops the enclosing statement lists, until a loop or
// switch takes the Break, a loop takes the Continue, or a Return reaches the end of the proc or
// program.
enum class Flow { Normal, Break, Continue, Return };

// Replaces a proc of the same name. The old definition lives on as long as a running call still
// holds its shared_ptr.
void defineProc(InterpreterState& st, const std::shared_ptr<ProcDef>& proc) {
  st.procs[proc->name] = proc;
  // Makes every call site that remembered a proc look its name up again, see boundProc. Without
  // this a site could go on calling a replaced definition.
  ++st.procsRevision;
}

// A cleared frame, reused from a finished call when there is one. Its version is new, unless the
// caller keeps the variables it still holds (a proc's parameters, see paramScope): lookups bound
// to them stay valid.
std::unique_ptr<Frame> takeFrame(InterpreterState& st, bool newVersion = true) {
  std::unique_ptr<Frame> frame;
  if (st.spareFrames.empty()) {
    frame = std::make_unique<Frame>();
  } else {
    frame = std::move(st.spareFrames.back());
    st.spareFrames.pop_back();
  }
  // Versions come from one counter shared by all frames, so a number identifies one frame in one
  // state of its declarations. That is why an expression can compare a single number to know
  // whether its remembered variable is still good. A brand-new frame has version 0 and needs a
  // number in either case.
  if (newVersion || frame->version == 0) frame->version = ++st.versions;
  return frame;
}

// Clears a finished frame and keeps it (a bounded number of them) for takeFrame.
void recycleFrame(InterpreterState& st, std::unique_ptr<Frame> frame) {
  constexpr size_t kSpareFrames = 64;
  // A frame that ran a proc through paramScope keeps its first scope with the parameter variables,
  // so the next call of the same proc can reuse them. All other frames are emptied completely.
  if (frame->paramsOf && !frame->scopes.empty()) {
    // Dropping further scopes destroys variables that lookups may be bound to, so those lookups
    // must be made invalid first.
    if (frame->scopes.size() > 1) frame->version = ++st.versions;
    frame->scopes.resize(1);
    // The variables stay but their contents go, so that a spare frame holds on to no large value
    // and no pointer into a caller's variables.
    for (Variable* param : frame->params) param->value = Value(), param->ref = nullptr;
  } else {
    frame->scopes.clear();
    frame->paramsOf = nullptr;
    frame->params.clear();
  }
  // The frame may next run a program instead of a proc, and exec and execReturn tell the two apart
  // by this pointer.
  frame->proc = nullptr;
  frame->sourceName.clear();
  if (!frame->scriptFolder.empty()) frame->scriptFolder.clear();  // clearing a path is not free
  frame->lastValue = Value();
  frame->returnValue = Value();
  // Beyond 64 spares the frame is simply freed when the pointer goes out of scope, so one deep
  // recursion does not keep its memory for good.
  if (st.spareFrames.size() < kSpareFrames) st.spareFrames.push_back(std::move(frame));
}

// The frame leaves the stack before it is cleaned, so st.frames holds no half-cleared entry while
// values are being released.
void popFrame(InterpreterState& st) {
  std::unique_ptr<Frame> done = std::move(st.frames.back());
  st.frames.pop_back();
  recycleFrame(st, std::move(done));
}

// One argument of a call: an expression (function syntax, or a command word that is one) or a
// bare command word.
struct Arg {
  const Expr* expr = nullptr;
  const CommandWord* word = nullptr;
};

// The arguments of one call, held in place when there are few (most calls).
class ArgList {
 public:
  // The seventh argument moves the list over: the first six are copied into many_, the new one
  // follows, and from then on view() reads many_ alone. Few_ is not used again after that.
  void push(Arg arg) {
    if (count_ < kFew) {
      few_[count_] = arg;
    } else {
      if (many_.empty()) many_.assign(few_.begin(), few_.end());
      many_.push_back(arg);
    }
    ++count_;
  }
  // The span points into this object, so it must not be used after a further push or after the
  // list is gone.
  std::span<const Arg> view() const {
    return count_ <= kFew ? std::span<const Arg>(few_.data(), count_) : std::span<const Arg>(many_);
  }

 private:
  static constexpr size_t kFew = 6;
  std::array<Arg, kFew> few_;
  std::vector<Arg> many_;
  size_t count_ = 0;
};

// "an int", "a string[]": a type name with its article, for messages.
std::string aType(Type type) {
  std::string name(typeName(type));
  return (name[0] == 'i' ? "an " : "a ") + name;
}

// Needs a letter after the dash: "-w" qualifies, while "-5" and a lone "-" do not, so negative
// numbers remain plain arguments.
bool startsLikeFlag(const std::string& text) {
  return text.size() > 1 && text[0] == '-' && std::isalpha(static_cast<unsigned char>(text[1]));
}

// Bytes the values of every variable hold (globals, and the locals of every running frame); a
// long text shared by several variables is counted once.
size_t heldValueBytes(const InterpreterState& st) {
  std::unordered_set<const void*> texts;
  size_t bytes = 0;
  auto count = [&](const Value& v) {
    const void* shared = v.sharedStorage();
    // The set remembers the storage seen so far: when three variables share one text, the first
    // adds its bytes and the other two return here.
    if (shared && !texts.insert(shared).second) return;
    bytes += v.heapBytes();
  };
  // Variables with a ref are skipped in the frames below, because their value belongs to a global
  // or to a caller's variable and is counted there.
  for (const auto& [name, global] : st.globals) count(global.value);
  for (const auto& frame : st.frames) {
    for (const Scope& scope : frame->scopes)
      for (const auto& [name, variable] : scope)
        if (!variable.ref) count(variable.value);
    count(frame->lastValue);
    count(frame->returnValue);
  }
  return bytes;
}

class Evaluator {
 public:
  explicit Evaluator(InterpreterState& state) : st_(state) {}

  // ---- errors and limits -----------------------------------------------------------------------

  std::string location(int line) const {
    // Uses the frame on top of the stack, so there must be one, and an error has to be raised
    // before a callee's frame is pushed if it is to name the caller's file and line.
    const Frame& f = *st_.frames.back();
    std::string where = "line " + std::to_string(line) + ": ";
    return f.sourceName.empty() ? where : "file: " + f.sourceName + " " + where;
  }

  // The one way a script error is raised here: it adds the position, reports the message unless a
  // quiet run is active, and throws. Whoever catches the MelError must not report it again. A
  // fatal error also sets stopping, which outlives the exception, so that catch and nested runs
  // cannot turn it into an ordinary failure.
  [[noreturn, gnu::noinline]] void fail(int line, const std::string& message, bool fatal = false) {
    std::string text = location(line) + message;
    if (st_.quiet == 0) emitMessage(MessageKind::Error, text);
    if (fatal) st_.stopping = true;
    throw MelError{std::move(text), fatal};
  }

  // At each statement and loop turn: the interrupt flag and the step budget.
  void tick(int line) {
    // Steps are counted only while a budget is set. Without a budget or a raised interrupt this
    // costs two tests per statement.
    if ((st_.interrupt && *st_.interrupt) || st_.limits.stepBudget) [[unlikely]]
      countStep(line);
  }

  [[gnu::noinline]] void countStep(int line) {
    if (st_.interrupt && *st_.interrupt) fail(line, "script stopped: interrupted", true);
    // The count is raised before the comparison, so with a budget of 100 the hundredth step still
    // runs and the next one stops the script.
    if (st_.limits.stepBudget && ++st_.steps > st_.limits.stepBudget)
      fail(line,
           "script stopped: it ran more than " + std::to_string(st_.limits.stepBudget) + " steps",
           true);
  }

  // The size of one element slot for the memory count. The text of a string element is added
  // separately by assignElement.
  static size_t elementBytes(Type arrayType) {
    switch (arrayType) {
      case Type::IntArray: return sizeof(int);
      case Type::FloatArray: return sizeof(double);
      case Type::StringArray: return sizeof(std::string);
      default: return sizeof(Vector3);
    }
  }

  // Counts bytes just stored into a variable; once the stores since the last measure could have
  // passed the limit, the values all variables hold are measured.
  void stored(size_t bytes, int line) {
    // This counts what was written and subtracts nothing for values overwritten, so it is an upper
    // estimate of growth. Walking all variables at each store would be far too slow; the walk
    // happens when the estimate exceeds the allowance, and its result decides.
    st_.valueBytesStored += bytes;
    if (st_.valueBytesStored > st_.valueBytesAllowance) [[unlikely]]
      measureValues(line);
  }

  [[gnu::noinline]] void measureValues(int line) {
    const size_t held = heldValueBytes(st_);
    const size_t limit = st_.limits.maxValueBytes;
    st_.valueBytesStored = 0;
    // The next walk is due after as many bytes as are still free, but at least 1/64 of the limit,
    // so that a script close to the limit does not trigger a walk at every store. With a limit of
    // 640 MiB and 600 held the allowance is 40 MiB; with 639 held it is 10 MiB, so the limit can
    // be exceeded by a little before it is noticed.
    st_.valueBytesAllowance = std::max(held < limit ? limit - held : 0, limit / 64);
    if (held > limit)
      fail(line,
           "script stopped: its variables hold more than " + std::to_string(limit >> 20) +
               " MiB (" + std::to_string(held >> 20) + " MiB)",
           true);
  }

  // Compares the current frame address with the one RunGuard recorded at the start of the
  // outermost run. It is called on entry to exec and eval, the two functions through which nested
  // code recurses. With no recorded base the check is off.
  void checkStack(int line) {
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    if (st_.stackBase && st_.stackBase > here &&
        static_cast<size_t>(st_.stackBase - here) > st_.stackBudget)
      fail(line, "script stopped: calls and blocks nested too deeply", true);
  }

  // ---- scopes and variables --------------------------------------------------------------------

  struct ScopeGuard {
    InterpreterState& st;
    Frame& frame;
    ScopeGuard(InterpreterState& s, Frame& f) : st(s), frame(f) { frame.scopes.emplace_back(); }
    ~ScopeGuard() {
      // Lookups may be bound to variables about to be destroyed, so the version must change before
      // the pop. An empty scope leaves the version alone, which lets the lookups in a loop body
      // without its own variables stay bound from turn to turn.
      if (!frame.scopes.back().empty()) frame.version = ++st.versions;
      frame.scopes.pop_back();
    }
  };

  // find() for a variable expression, through the variable it found last time while its frame
  // has declared nothing since.
  Variable* findVar(const Expr& e) {
    const Frame& frame = st_.frame();
    // The version match is what makes the stored pointer usable: a declaration, or the end of a
    // scope that held variables, gives the frame a new version. A recursive call runs in another
    // frame with another version, so it does not pick up the caller's variable.
    if (e.boundVersion == frame.version && e.boundVariable) return e.boundVariable;
    Variable* v = find(e.name);
    // A failed search is not remembered; the next use searches again.
    if (v) {
      e.boundVersion = frame.version;
      e.boundVariable = v;
    }
    return v;
  }

  Variable& lookupVar(const Expr& e) {
    Variable* v = findVar(e);
    if (!v) fail(e.line, "undeclared variable " + e.name);
    return *v;
  }

  // Searches from the innermost scope outwards, so an inner variable hides an outer one. It looks
  // in the current frame and nowhere else: a global is found only once a global declaration has
  // put a referring variable into one of these scopes.
  Variable* find(std::string_view name) {
    auto& scopes = st_.frame().scopes;
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
      auto found = it->find(name);
      if (found != it->end()) return &found->second;
    }
    return nullptr;
  }

  Variable& declareLocal(const std::string& name, Type type) {
    // The new name may hide one in an outer scope to which expressions are already bound, so their
    // bindings must lapse.
    st_.frame().version = ++st_.versions;
    // Goes into the innermost scope, so a variable first assigned inside a block disappears at the
    // end of that block.
    Variable& v = st_.frame().scopes.back()[name];
    v.type = type;
    v.value = Value::defaultOf(type);
    v.ref = nullptr;
    return v;
  }

  Variable& lookup(const std::string& name, int line) {
    Variable* v = find(name);
    if (!v) fail(line, "undeclared variable " + name);
    return *v;
  }

  // `value` converted for a variable of `type`; the failure names `what` and `whatSuffix`, which
  // are joined only then, so that a call's conversions build no text.
  Value converted(Value value, Type type, std::string_view what, int line,
                  std::string_view whatSuffix = {}) {
    // The common case, with nothing to convert. Type None is left out, so it goes through
    // convertTo and its error handling like any other mismatch.
    if (value.type() == type && type != Type::None) return value;
    Value out;
    if (!value.convertTo(type, out)) {
      const std::string name = std::string(what) + std::string(whatSuffix);
      if (value.isNone()) fail(line, "no value to assign to " + name);
      fail(line, "cannot assign " + aType(value.type()) + " to " + name + " (" +
                     std::string(typeName(type)) + ")");
    }
    return out;
  }

  // Assigns to a whole variable, declaring it (with the value's type) on first assignment.
  Value assignVariable(const std::string& name, Value value, int line) {
    return assignTo(find(name), name, std::move(value), line);
  }

  // A variable keeps the type it was declared with, and later values are converted to it. The
  // returned value is what was stored after conversion, so `$a = $b = x` passes on the type of
  // `$b`.
  Value assignTo(Variable* v, const std::string& name, Value value, int line) {
    if (!v) {
      if (value.isNone()) fail(line, "no value to assign to " + name);
      v = &declareLocal(name, value.type());
    }
    Value& slot = v->get();
    slot = converted(std::move(value), v->type, name, line);
    // Reported after the assignment, so that a measurement started by it sees the new value in
    // place.
    if (const size_t bytes = slot.heapBytes()) stored(bytes, line);
    return slot;
  }

  // Run this before setElement, which resizes to whatever index it is given. With a limit of 1000
  // elements the highest index allowed is 999. Index is known to be non-negative by the second
  // test, so the cast to unsigned is exact.
  void checkIndex(long long index, int line) {
    if (index < 0) fail(line, "array index " + std::to_string(index) + " is negative");
    if (static_cast<unsigned long long>(index) >= st_.limits.maxArraySize)
      fail(line, "array index " + std::to_string(index) + " is too large (limit " +
                     std::to_string(st_.limits.maxArraySize) + " elements)");
  }

  // Stores `value` as element `index` of the array, growing it with default elements.
  void setElement(Value& array, size_t index, const Value& value) {
    auto put = [&](auto& items, auto item) {
      // Writing past the end fills the gap: index 4 in an array of two elements makes it five
      // long, with defaults at 2 and 3.
      if (index >= items.size()) items.resize(index + 1);
      items[index] = std::move(item);
    };
    switch (array.type()) {
      case Type::IntArray: put(array.intArray(), value.asInt()); break;
      case Type::FloatArray: put(array.floatArray(), value.asFloat()); break;
      case Type::StringArray: put(array.stringArray(), value.asString()); break;
      case Type::VectorArray: put(array.vectorArray(), value.asVector()); break;
      default: break;
    }
  }

  Value assignElement(const Expr& target, Value value, int line) {
    const std::string& name = target.kids[0]->name;
    // The index expression is evaluated before the variable is looked up, because it may itself
    // declare or assign variables and so make an earlier pointer stale.
    long long index = eval(*target.kids[1]).asInt();
    checkIndex(index, line);
    Variable* v = findVar(*target.kids[0]);
    if (!v) {
      // The first assignment to an element creates the array, with the element type taken from the
      // value. Arrays do not nest, so an array value is refused.
      if (value.isNone() || value.isArray())
        fail(line, "cannot make " + name + " an array of " + std::string(typeName(value.type())));
      v = &declareLocal(name, arrayOf(value.type()));
    }
    if (!isArrayType(v->type)) fail(line, name + " is not an array");
    Value element = converted(std::move(value), elementOf(v->type), name, line, "[]");
    Value& array = v->get();
    // Size before and after shows how much the array grew: `$a[3] = 1` on an empty int array adds
    // four elements, counted as 4 * sizeof(int) bytes. Overwriting an existing number adds
    // nothing.
    const size_t before = array.arraySize();
    setElement(array, static_cast<size_t>(index), element);
    // The elements added, and the element's own text.
    const size_t added = array.arraySize() - before;
    const size_t text = element.type() == Type::String ? element.text().size() : 0;
    if (added || text) stored(added * elementBytes(array.type()) + text, line);
    return element;
  }

  [[gnu::noinline]] Value writeTarget(const Expr& target, Value value, int line) {
    switch (target.kind) {
      case ExprKind::Variable:
        return assignTo(findVar(target), target.name, std::move(value), line);
      case ExprKind::Index: return assignElement(target, std::move(value), line);
      case ExprKind::Component: {
        // A component is written by reading the whole vector, changing one number and assigning
        // the vector back. The recursion ends at a variable or an array element, so anything else,
        // such as a vector literal, is refused by the default case.
        Value inner = eval(*target.kids[0]);
        if (inner.type() != Type::Vector) fail(line, "." + target.name + " needs a vector");
        if (!value.isNumber()) fail(line, "a vector component takes a number");
        Vector3 v = inner.asVector();
        double& c = target.name == "x" ? v.x : target.name == "y" ? v.y : v.z;
        c = value.asFloat();
        writeTarget(*target.kids[0], Value(v), line);
        return Value(c);
      }
      default: fail(line, "cannot assign to this expression");
    }
  }

  // ---- statements ------------------------------------------------------------------------------

  Flow execAll(const std::vector<StmtPtr>& statements) {
    // The first statement that does not end normally skips the rest, and its outcome is handed to
    // the caller to interpret.
    for (const StmtPtr& s : statements) {
      Flow f = exec(*s);
      if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
  }

  Flow exec(const Stmt& s) {
    checkStack(s.line);
    tick(s.line);
    switch (s.kind) {
      case StmtKind::Empty: return Flow::Normal;
      case StmtKind::Expr: {
        // Frames are held by pointer, so this reference stays good while the expression pushes and
        // pops further frames.
        Frame& frame = st_.frame();
        // In a proc the value of an expression statement is dropped. At the top level it is kept
        // in lastValue, which becomes the result of runProgram.
        if (frame.proc) {
          evalForEffect(*s.expr);
          return Flow::Normal;
        }
        // Released before the statement runs, so that the text of `$s += …` stays unshared.
        frame.lastValue = Value();
        Value v = eval(*s.expr);
        frame.lastValue = std::move(v);
        return Flow::Normal;
      }
      case StmtKind::Decl: declare(s); return Flow::Normal;
      case StmtKind::Block: {
        // Each run of a block gets a fresh scope, so its variables start anew at every loop turn.
        ScopeGuard scope(st_, st_.frame());
        return execAll(s.body);
      }
      case StmtKind::If:
        // The conditions of an else-if chain are tried in order, and those after the first true
        // one are not evaluated.
        for (size_t i = 0; i < s.conditions.size(); ++i)
          if (test(*s.conditions[i])) return exec(*s.branches[i]);
        return s.elseBranch ? exec(*s.elseBranch) : Flow::Normal;
      case StmtKind::While:
        while (test(*s.expr)) {
          Flow f = exec(*s.sub);
          // Break ends here and is not passed on, Return leaves the loop and everything around it,
          // and Continue needs no test of its own because it goes on to the next turn like Normal.
          if (f == Flow::Break) break;
          if (f == Flow::Return) return f;
          // Counted in addition to the statements of the body, so that a loop with an empty body
          // still uses up the budget and notices an interrupt.
          tick(s.line);
        }
        return Flow::Normal;
      case StmtKind::DoWhile:
        do {
          Flow f = exec(*s.sub);
          if (f == Flow::Break) break;
          if (f == Flow::Return) return f;
          // Continue arrives here too and then reaches the condition, so it does not repeat the
          // body unconditionally.
          tick(s.line);
        } while (test(*s.expr));
        return Flow::Normal;
      case StmtKind::For: return execFor(s);
      case StmtKind::ForIn: return execForIn(s);
      case StmtKind::Switch: return execSwitch(s);
      case StmtKind::Break: return Flow::Break;
      case StmtKind::Continue: return Flow::Continue;
      case StmtKind::Return: return execReturn(s);
      // RunProgram has already defined top-level procs. Defining again when the statement is
      // reached matters if a name occurs twice: each definition takes effect from its own position
      // on.
      case StmtKind::Proc: defineProc(st_, s.proc); return Flow::Normal;
    }
    return Flow::Normal;
  }

  bool test(const Expr& e) {
    const Value v = eval(e);
    // Ints are the usual result of comparisons and are decided here; other types follow the rules
    // of truth(), which may refuse them.
    if (v.type() == Type::Int) return v.asInt() != 0;
    bool result = false;
    if (auto err = truth(v, result)) fail(e.line, *err);
    return result;
  }

  [[gnu::noinline]] Flow execFor(const Stmt& s) {
    // The loop opens no scope of its own. A variable first assigned here is declared in the
    // surrounding scope and can still be read after the loop.
    for (const ExprPtr& e : s.init) eval(*e);
    for (;;) {
      // A missing condition counts as true, so `for (;;)` runs until a break, a return or one of
      // the limits.
      if (s.expr && !test(*s.expr)) break;
      Flow f = exec(*s.sub);
      if (f == Flow::Break) break;
      if (f == Flow::Return) return f;
      // Continue arrives here as well, so the step expressions run before the next test.
      for (const ExprPtr& e : s.step) eval(*e);
      tick(s.line);
    }
    return Flow::Normal;
  }

  [[gnu::noinline]] Flow execForIn(const Stmt& s) {
    // The array expression is evaluated once, before the first turn, and the loop walks that
    // result.
    Value items = eval(*s.expr);
    if (!items.isArray()) fail(s.line, "'for … in' needs an array, not " + aType(items.type()));
    for (size_t i = 0; i < items.arraySize(); ++i) {
      // An ordinary assignment: the loop variable is declared on the first turn if need be, and an
      // already declared one keeps its type, with the elements converted to it.
      assignVariable(s.name, items.element(i), s.line);
      Flow f = exec(*s.sub);
      if (f == Flow::Break) break;
      if (f == Flow::Return) return f;
      tick(s.line);
    }
    return Flow::Normal;
  }

  bool sameCase(const Value& a, const Value& b, int line) {
    // Uses the language's own ==, so a case matches whenever `==` between the two values would be
    // true.
    OpResult r = binaryOp(Tok::Equal, a, b);
    if (r.error) fail(line, *r.error);
    return r.value.asInt() != 0;
  }

  [[gnu::noinline]] Flow execSwitch(const Stmt& s) {
    Value v = eval(*s.expr);
    // The number of cases stands for "none found yet" and ends both searches as soon as it
    // changes. If neither a case nor a default matches, the loop over the bodies does not run at
    // all.
    size_t start = s.cases.size();
    for (size_t i = 0; i < s.cases.size() && start == s.cases.size(); ++i)
      if (s.cases[i].value && sameCase(v, eval(*s.cases[i].value), s.cases[i].line)) start = i;
    // The default is considered only after all case values have failed, wherever it stands. With
    // the cases 1, default, 2 the value 2 starts at the third entry, while 9 starts at the default
    // and then falls through into the body of case 2.
    for (size_t i = 0; i < s.cases.size() && start == s.cases.size(); ++i)
      if (!s.cases[i].value) start = i;
    // One scope serves all bodies, so a variable declared in one case is visible in those it falls
    // through to.
    ScopeGuard scope(st_, st_.frame());
    for (size_t i = start; i < s.cases.size(); ++i) {
      Flow f = execAll(s.cases[i].body);
      // A break belongs to the switch and ends here. Continue and Return are meant for something
      // further out and are passed on.
      if (f == Flow::Break) return Flow::Normal;
      if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
  }

  [[gnu::noinline]] Flow execReturn(const Stmt& s) {
    Frame& frame = st_.frame();
    Value v = s.expr ? eval(*s.expr) : Value();
    // The result takes the declared type here, while the proc's frame is still on top, so a
    // conversion error names the line of the return. A bare return in a proc with a return type
    // gives that type's default.
    if (frame.proc) {
      const ProcDef& p = *frame.proc;
      if (p.returnType == Type::None && !v.isNone())
        fail(s.line, "proc " + p.name + " has no return type and cannot return a value");
      if (p.returnType != Type::None && v.type() != p.returnType)
        v = v.isNone() ? Value::defaultOf(p.returnType)
                       : converted(std::move(v), p.returnType, "the result of ", s.line, p.name);
    }
    frame.returnValue = std::move(v);
    return Flow::Return;
  }

  [[gnu::noinline]] void declare(const Stmt& s) {
    for (const Declarator& d : s.decls) {
      Type type = d.isArray ? arrayOf(s.declType) : s.declType;
      Value init;
      if (d.init)
        init = converted(eval(*d.init), type, d.name, d.line);
      else if (d.isArray && d.size) {
        long long n = eval(*d.size).asInt();
        // The size is checked through its last index: `int $a[5]` checks index 4 and sets element
        // 4, which makes five default elements. A size of zero or less leaves the array empty.
        if (n > 0) checkIndex(n - 1, d.line);
        init = Value::defaultOf(type);
        if (n > 0) setElement(init, static_cast<size_t>(n - 1), Value::defaultOf(s.declType));
      }
      if (s.isGlobal)
        declareGlobal(d, type, init);
      else
        declareLocalVar(d, type, init);
      if (const size_t bytes = init.heapBytes()) stored(bytes, d.line);
    }
  }

  void declareGlobal(const Declarator& d, Type type, const Value& init) {
    // The first declaration creates the global with its type's default. Later ones must name the
    // same type and reach the existing value.
    auto [it, created] = st_.globals.try_emplace(d.name);
    Global& g = it->second;
    if (created) {
      g.type = type;
      g.value = Value::defaultOf(type);
    } else if (g.type != type) {
      fail(d.line, "global " + d.name + " was declared as " + std::string(typeName(g.type)) +
                       ", not " + std::string(typeName(type)));
    }
    // A declaration without an initialiser leaves the value alone, so a proc can gain access to a
    // global without resetting it.
    if (!init.isNone()) g.value = init;
    Scope& scope = st_.frame().scopes.back();
    auto local = scope.find(d.name);
    if (local != scope.end() && !local->second.ref)
      fail(d.line, d.name + " is already a local variable in this scope");
    // As in declareLocal, the name may now hide another variable that expressions are bound to.
    st_.frame().version = ++st_.versions;
    Variable& v = scope[d.name];
    v.type = type;
    // The local name merely refers to the global's value, so writes through it reach the global.
    // The entry in st_.globals must stay where it is as long as such a variable exists.
    v.ref = &g.value;
  }

  void declareLocalVar(const Declarator& d, Type type, const Value& init) {
    // Looks at the innermost scope alone: the same name in an outer scope is hidden, not
    // redeclared.
    Scope& scope = st_.frame().scopes.back();
    auto existing = scope.find(d.name);
    if (existing != scope.end()) {
      if (existing->second.type != type)
        fail(d.line, "variable " + d.name + " redeclared as " + std::string(typeName(type)) +
                         " (it is " + std::string(typeName(existing->second.type)) + ")");
      if (existing->second.ref) fail(d.line, d.name + " is a global in this scope");
      // Repeating a declaration with the same type is allowed and keeps the value unless a new one
      // is given: after `int $x = 5; int $x;` the variable still holds 5.
      if (!init.isNone()) existing->second.value = init;
      return;
    }
    Variable& v = declareLocal(d.name, type);
    if (!init.isNone()) v.value = init;
  }

  // ---- expressions -----------------------------------------------------------------------------

  Value eval(const Expr& e) {
    checkStack(e.line);
    switch (e.kind) {
      case ExprKind::Literal: return e.value;
      case ExprKind::VectorLit: {
        double c[3];
        for (int i = 0; i < 3; ++i) {
          Value v = eval(*e.kids[i]);
          if (!v.isNumber()) fail(e.line, "a vector component must be a number");
          c[i] = v.asFloat();
        }
        return Value(Vector3{c[0], c[1], c[2]});
      }
      case ExprKind::ArrayLit: return arrayLiteral(e);
      case ExprKind::Variable: return lookupVar(e).get();
      case ExprKind::Index: return index(e);
      case ExprKind::Component: {
        Value v = eval(*e.kids[0]);
        if (v.type() != Type::Vector)
          fail(e.line, "." + e.name + " needs a vector, not " + aType(v.type()));
        Vector3 vec = v.asVector();
        return Value(e.name == "x" ? vec.x : e.name == "y" ? vec.y : vec.z);
      }
      case ExprKind::Unary: {
        OpResult r = unaryOp(e.op, eval(*e.kids[0]));
        if (r.error) fail(e.line, *r.error);
        return r.value;
      }
      case ExprKind::Binary: return binary(e);
      // Just the chosen branch is evaluated, so side effects in the other one do not happen.
      case ExprKind::Ternary: return test(*e.kids[0]) ? eval(*e.kids[1]) : eval(*e.kids[2]);
      case ExprKind::Assign: return assign(e);
      case ExprKind::IncDec: return incDec(e);
      case ExprKind::Call: return functionCall(e);
      case ExprKind::Command: return commandCall(e);
    }
    return {};
  }

  // Calls live outside eval so that its frame, which every nested expression pays for, stays small.
  [[gnu::noinline]] Value functionCall(const Expr& e) {
    // The fast path: a site with a still valid binding skips the special forms, the command table
    // and the proc table.
    if (std::shared_ptr<const ProcDef> def = boundProc(e)) return callBoundProc(e, std::move(def));
    ArgList args;
    for (const ExprPtr& k : e.kids) args.push({k.get(), nullptr});
    return call(e, args.view(), false);
  }

  [[gnu::noinline]] Value commandCall(const Expr& e) {
    ArgList args;
    // The arguments are collected without being evaluated, because a special form may need the
    // variable itself or want to control the evaluation.
    for (const CommandWord& w : e.words)
      args.push(w.expr ? Arg{w.expr.get(), nullptr} : Arg{nullptr, &w});
    return call(e, args.view(), true);
  }

  [[gnu::noinline]] Value arrayLiteral(const Expr& e) {
    std::vector<Value> items;
    // Int is the narrowest type, so an empty literal becomes an int array. {1, 2.5, 3} ends as
    // Float, and once a string has been seen the kind stays String.
    Type kind = Type::Int;
    for (const ExprPtr& k : e.kids) {
      Value v = eval(*k);
      if (v.isArray() || v.isNone()) fail(k->line, "an array element must be a single value");
      // The array takes the widest element type: int < float < vector, and string over all.
      if (v.type() == Type::String)
        kind = Type::String;
      else if (kind != Type::String && v.type() == Type::Vector)
        kind = Type::Vector;
      else if (kind == Type::Int && v.type() == Type::Float)
        kind = Type::Float;
      items.push_back(std::move(v));
    }
    // The elements are stored in a second pass because the type is known only after the last one
    // has been evaluated.
    Value out = Value::defaultOf(arrayOf(kind));
    for (size_t i = 0; i < items.size(); ++i) setElement(out, i, items[i]);
    return out;
  }

  [[gnu::noinline]] Value index(const Expr& e) {
    long long i = eval(*e.kids[1]).asInt();
    if (i < 0) fail(e.line, "array index " + std::to_string(i) + " is negative");
    auto element = [&](const Value& array) -> Value {
      if (!array.isArray()) fail(e.line, "only arrays can be indexed, not " + aType(array.type()));
      // Reading past the end gives the element type's default and does not grow the array, unlike
      // an assignment. A negative index is an error in both cases.
      if (static_cast<size_t>(i) >= array.arraySize())
        return Value::defaultOf(elementOf(array.type()));
      return array.element(static_cast<size_t>(i));
    };
    // A variable's array is read where it is. Going through eval would copy the whole array to
    // fetch one element.
    if (e.kids[0]->kind == ExprKind::Variable) return element(lookupVar(*e.kids[0]).get());
    return element(eval(*e.kids[0]));
  }

  // The int an int literal or a declared int variable holds, read without copying a value.
  bool intOperand(const Expr& e, int& out) {
    // Has no side effects and raises no error, so binary can try it on both operands and still
    // evaluate them normally if one does not fit. An undeclared variable gives false here and is
    // reported by that normal evaluation.
    if (e.kind == ExprKind::Literal && e.value.type() == Type::Int) {
      out = e.value.asInt();
      return true;
    }
    if (e.kind != ExprKind::Variable) return false;
    Variable* v = findVar(e);
    if (!v || v->get().type() != Type::Int) return false;
    out = v->get().asInt();
    return true;
  }

  [[gnu::noinline]] Value binary(const Expr& e) {
    // The right side is evaluated only when the left one does not decide the result, and the
    // result is 1 or 0 whatever the operand types.
    if (e.op == Tok::AndAnd) return Value(test(*e.kids[0]) && test(*e.kids[1]) ? 1 : 0);
    if (e.op == Tok::OrOr) return Value(test(*e.kids[0]) || test(*e.kids[1]) ? 1 : 0);
    int a, b;  // loop counters and bounds: no values to build
    if (intOperand(*e.kids[0], a) && intOperand(*e.kids[1], b)) {
      // What intBinaryOp declines goes to binaryOp, which gives either a value or the text of the
      // error.
      if (int out; intBinaryOp(e.op, a, b, out)) return Value(out);
      OpResult r = binaryOp(e.op, Value(a), Value(b));
      if (r.error) fail(e.line, *r.error);
      return std::move(r.value);
    }
    Value left = eval(*e.kids[0]);
    Value right = eval(*e.kids[1]);
    return operate(e.op, left, right, e.line);
  }

  static size_t textSize(const Value& v) {
    return v.type() == Type::String ? v.text().size() : v.asString().size();
  }

  void checkJoinedSize(size_t size, int line) {
    if (size > st_.limits.maxStringSize)
      fail(line, "string too long (limit " + std::to_string(st_.limits.maxStringSize) + " bytes)");
  }

  Value operate(Tok op, const Value& left, const Value& right, int line) {
    if (left.type() == Type::Int && right.type() == Type::Int)
      if (int out; intBinaryOp(op, left.asInt(), right.asInt(), out)) return Value(out);
    // The length is checked before the join, so that an oversized string is refused without being
    // built. A non-string operand counts with the length of its text form.
    if (op == Tok::Plus && (left.type() == Type::String || right.type() == Type::String))
      checkJoinedSize(textSize(left) + textSize(right), line);
    OpResult r = binaryOp(op, left, right);
    if (r.error) fail(line, *r.error);
    return r.value;
  }

  // `$s += x` on a string variable holding a long text: the text grows in place (amortised linear
  // over a loop). A literal or variable x is read where it is; any other x is evaluated first,
  // and when that replaced the variable's text the general path gives its result. False when
  // `$s` is no such variable (nothing was evaluated then). The value goes to `result` if given.
  [[gnu::noinline]] bool appendInPlace(const Expr& e, Value* result) {
    const Expr& target = *e.kids[0];
    const Expr& source = *e.kids[1];
    Variable* v = findVar(target);
    if (!v || v->type != Type::String || v->get().type() != Type::String) return false;
    if (v->get().sharedStorage() && source.kind == ExprKind::Literal) {
      appendText(target, *v, source.value, e.line, result);
      return true;
    }
    if (v->get().sharedStorage() && source.kind == ExprKind::Variable) {
      const Value right = lookupVar(source).get();
      appendText(target, *v, right, e.line, result);
      return true;
    }
    // The left operand of += is the value from before the right side ran. In `$s += f()` the call
    // may assign `$s`, so the old text is kept here for comparison and, if needed, as the operand.
    Value before = v->get();  // shares the text when it is long
    Value right = eval(source);
    // The evaluation may have declared variables, so the pointer obtained above is not relied on.
    v = findVar(target);
    if (!v || !before.sharesTextWith(v->get())) {
      Value written = writeTarget(target, operate(Tok::Plus, before, right, e.line), e.line);
      if (result) *result = std::move(written);
      return true;
    }
    // Must come before the append: while a second value shares the text, changing it cannot simply
    // grow the one buffer.
    before = Value();  // the variable holds the text alone again
    appendText(target, *v, right, e.line, result);
    return true;
  }

  // Appends `right` to the long text variable `v` holds (through the general path when + refuses
  // it, for its error).
  void appendText(const Expr& target, Variable& v, const Value& right, int line, Value* result) {
    if (right.isArray() || right.isNone()) {
      writeTarget(target, operate(Tok::Plus, v.get(), right, line), line);
      return;
    }
    // Checked before anything is changed, so a refused append leaves the variable as it was.
    checkJoinedSize(v.get().text().size() + textSize(right), line);
    std::string& text = v.get().stringRef();
    const size_t had = text.size();
    if (right.type() == Type::String)
      text += right.text();
    else
      text += right.asString();
    // Counts the added bytes instead of the whole text. Otherwise a loop of small appends to a
    // long string would keep triggering measurements.
    stored(text.size() - had, line);
    if (result) *result = v.get();
  }

  // An expression statement in a proc, whose value nobody reads: an append to a string variable
  // then copies nothing out.
  void evalForEffect(const Expr& e) {
    // Passing no result pointer is what saves work: a value handed out would share the text with
    // the variable, and the next append would have to copy it.
    if (e.kind == ExprKind::Assign && e.op == Tok::PlusAssign &&
        e.kids[0]->kind == ExprKind::Variable && appendInPlace(e, nullptr))
      return;
    eval(e);
  }

  [[gnu::noinline]] Value assign(const Expr& e) {
    const Expr& target = *e.kids[0];
    // The right side runs before the target is looked up, so its side effects are in place when an
    // index in the target is evaluated.
    if (e.op == Tok::Assign) return writeTarget(target, eval(*e.kids[1]), e.line);
    if (e.op == Tok::PlusAssign && target.kind == ExprKind::Variable)
      if (Value appended; appendInPlace(e, &appended)) return appended;
    Tok op = e.op == Tok::PlusAssign    ? Tok::Plus
             : e.op == Tok::MinusAssign ? Tok::Minus
             : e.op == Tok::StarAssign  ? Tok::Star
                                        : Tok::Slash;
    // The target is read first, so a compound assignment to an undeclared variable fails as
    // undeclared and does not create it.
    Value current = eval(target);
    Value right = eval(*e.kids[1]);
    return writeTarget(target, operate(op, current, right, e.line), e.line);
  }

  [[gnu::noinline]] Value incDec(const Expr& e) {
    const Expr& target = *e.kids[0];
    if (target.kind == ExprKind::Variable) {  // an int variable steps in place
      Variable* v = findVar(target);
      if (v && v->type == Type::Int && v->get().type() == Type::Int) {
        int& n = v->get().intRef();
        const int before = n;
        // Before is a copy, so n can take the result directly. The postfix form then returns the
        // old number and the prefix form the new one.
        intBinaryOp(e.op == Tok::PlusPlus ? Tok::Plus : Tok::Minus, before, 1, n);
        return Value(e.prefix ? n : before);
      }
    }
    Value current = eval(target);
    if (!current.isNumber())
      fail(e.line, std::string(e.op == Tok::PlusPlus ? "'++'" : "'--'") + " needs a number");
    // Other numbers go through the general operator and a normal assignment. The prefix form
    // returns the value as stored, after conversion to the target's type.
    Value next = operate(e.op == Tok::PlusPlus ? Tok::Plus : Tok::Minus, current, Value(1), e.line);
    Value stored = writeTarget(target, next, e.line);
    return e.prefix ? stored : current;
  }

  // ---- calls -----------------------------------------------------------------------------------

  Value argValue(const Arg& a) { return a.word ? a.word->wordValue : eval(*a.expr); }

  // A call by name: a special form, else a command, else a proc. A function-syntax call site
  // remembers the proc it found (see boundProc); which special form a name is never changes.
  Value call(const Expr& site, std::span<const Arg> args, bool commandSyntax) {
    const std::string& name = site.name;
    const int line = site.line;
    if (site.specialForm == static_cast<signed char>(SpecialForm::Unknown))
      site.specialForm = static_cast<signed char>(specialFormOf(name));
    if (const auto form = static_cast<SpecialForm>(site.specialForm); form != SpecialForm::None)
      return special(form, name, args, line);
    if (auto spec = st_.commands.find(name)) return invoke(*spec, args, commandSyntax, line);
    auto proc = st_.procs.find(name);
    if (proc == st_.procs.end()) fail(line, "cannot find procedure \"" + name + "\"");
    if (!commandSyntax) {
      // Both revisions are stored with the proc because either change can alter what the name
      // means: a new command could now hide it, a new definition replace it.
      site.boundProc = proc->second;
      site.boundCommands = st_.commands.revision();
      site.boundProcs = st_.procsRevision;
    }
    return callNamedProc(proc->second, args, line);
  }

  // The proc a function-syntax call found last time, while no command or proc has changed since
  // (a name that is no special form or command and names a proc keeps naming it until then).
  std::shared_ptr<const ProcDef> boundProc(const Expr& e) const {
    if (e.boundCommands != st_.commands.revision() || e.boundProcs != st_.procsRevision)
      return nullptr;
    // The site does not keep the proc alive. If it is gone, lock() gives null and the caller takes
    // the full lookup.
    return e.boundProc.lock();
  }

  // Up to four arguments are put in an array on the stack, so a typical repeated call allocates
  // nothing for its argument list.
  [[gnu::noinline]] Value callBoundProc(const Expr& e, std::shared_ptr<const ProcDef> def) {
    constexpr size_t kFewArgs = 4;
    if (e.kids.size() > kFewArgs) {
      std::vector<Arg> args;
      for (const ExprPtr& k : e.kids) args.push_back({k.get(), nullptr});
      return callNamedProc(std::move(def), args, e.line);
    }
    std::array<Arg, kFewArgs> args;
    for (size_t i = 0; i < e.kids.size(); ++i) args[i] = {e.kids[i].get(), nullptr};
    return callNamedProc(std::move(def), std::span<const Arg>(args.data(), e.kids.size()), e.line);
  }

  // A proc called by name: arguments evaluated here, arrays named by a variable passed by reference.
  // `def` keeps the proc alive if it is redefined meanwhile.
  [[gnu::noinline]] Value callNamedProc(std::shared_ptr<const ProcDef> def,
                                        std::span<const Arg> args, int line) {
    // The arguments are evaluated first so that their side effects and own errors come before the
    // complaint about the count, which callProc raises.
    if (args.size() != def->params.size()) {  // evaluated all the same, then refused
      std::vector<Value> values;
      for (const Arg& a : args) values.push_back(argumentValue(a));
      return callProc(*def, values, std::vector<Value*>(values.size(), nullptr), line);
    }
    // The arguments go straight into the parameters of the callee's frame, which is pushed only
    // once they are all evaluated and converted, so errors name the caller's line.
    std::unique_ptr<Frame> frame = takeFrame(st_, false);
    try {
      const std::vector<Variable*>& params = paramScope(st_, *frame, def);
      for (size_t i = 0; i < args.size(); ++i) {
        Variable& param = *params[i];
        // The frame may be a reused one, so each parameter is set afresh. The slot belongs to a
        // frame not yet on the stack, and nested calls among the arguments take other frames.
        param.ref = nullptr;
        param.value = argumentValue(args[i]);
        // An array given as a plain variable is remembered by address, so that the proc works on
        // the caller's array. Any other expression passes a value.
        if (args[i].expr && args[i].expr->kind == ExprKind::Variable && param.value.isArray())
          if (Variable* v = findVar(*args[i].expr)) param.ref = &v->get();
      }
      checkDepth(line);
      for (size_t i = 0; i < args.size(); ++i) {
        const Param& p = def->params[i];
        Variable& param = *params[i];
        param.type = p.type;
        // The reference holds only if the types are equal, and the copy is then released so the
        // array is not shared. Where a float array is given for an int array parameter, the proc
        // gets a converted value and its changes stay its own.
        if (param.ref && param.value.type() == p.type) {
          param.value = Value();
        } else {
          param.ref = nullptr;
          if (param.value.type() != p.type)  // the message's text is built only when it fails
            param.value =
                converted(std::move(param.value), p.type, p.name, line, " of " + def->name);
        }
      }
    } catch (...) {
      // The frame was not pushed, so no FrameGuard covers it; without this it would be lost to the
      // pool of spares.
      recycleFrame(st_, std::move(frame));
      throw;
    }
    return runFrame(*def, std::move(frame));
  }

  // A bare word reaches a proc as a string and is then converted to the parameter's type, so `p 3`
  // with an int parameter starts from the text "3".
  Value argumentValue(const Arg& a) { return a.word ? Value(*a.word->word) : eval(*a.expr); }

  // The first scope of a frame, holding the parameters; a frame that last ran the same proc
  // keeps its parameter variables (and the lookups bound to them), so a repeated call allocates
  // none and finds its parameters without searching.
  static const std::vector<Variable*>& paramScope(InterpreterState& st, Frame& frame,
                                                  const std::shared_ptr<const ProcDef>& def) {
    // The parameters of another proc, or a scope count other than one, mean the stored pointers
    // are of no use. The version changes before the scopes go, since lookups may be bound to those
    // variables.
    if (frame.paramsOf != def || frame.scopes.size() != 1) {
      frame.version = ++st.versions;
      frame.scopes.clear();
      Scope& scope = frame.scopes.emplace_back();
      frame.paramsOf = def;
      frame.params.clear();
      // Params lists the variables in parameter order, so the caller can fill them by position.
      // The pointers lead into the first scope, which must therefore not be cleared without
      // resetting paramsOf.
      for (const Param& p : def->params) frame.params.push_back(&scope[p.name]);
    }
    return frame.params;
  }

  // Pushes a prepared frame, runs the proc's body in it and returns its result.
  Value runFrame(const ProcDef& def, std::unique_ptr<Frame> frame) {
    // A plain pointer: the caller must keep the definition alive for the whole run, as
    // callNamedProc does with its shared_ptr.
    frame->proc = &def;
    frame->sourceName = def.sourceName;
    st_.frames.push_back(std::move(frame));
    // Created after the push, so the frame is popped exactly once, whether the body returns or
    // throws. The result is moved out of the frame before that.
    FrameGuard guard{st_};
    exec(*def.body);
    Value result = std::move(st_.frame().returnValue);
    // A body that ends without a return still gives a value of the declared type.
    if (def.returnType != Type::None && result.isNone()) result = Value::defaultOf(def.returnType);
    return result;
  }

  // Pops the running proc's frame and keeps it for the next call.
  struct FrameGuard {
    InterpreterState& st;
    ~FrameGuard() { popFrame(st); }
  };

  void checkDepth(int line) {
    // The frame of the program itself counts too: with a limit of 3, a program and two nested
    // procs fill it, and the next call fails.
    if (static_cast<int>(st_.frames.size()) >= st_.limits.maxCallDepth)
      fail(line,
           "script stopped: calls nested more than " + std::to_string(st_.limits.maxCallDepth) +
               " deep",
           true);
  }

 public:
  Value callProc(const ProcDef& def, std::span<const Value> values, std::span<Value* const> refs,
                 int line) {
    if (values.size() != def.params.size())
      fail(line, "proc " + def.name + " takes " + std::to_string(def.params.size()) + " argument" +
                     (def.params.size() == 1 ? "" : "s") + ", got " +
                     std::to_string(values.size()));
    checkDepth(line);
    // Arguments are converted while the caller's frame still runs, so errors name the call's line.
    std::unique_ptr<Frame> frame = takeFrame(st_);
    // A spare frame may still hold the parameters of an earlier proc. Without a shared_ptr to def,
    // this call cannot use paramScope, so the scope is built new and paramsOf stays null.
    frame->scopes.clear();
    frame->paramsOf = nullptr;
    frame->scopes.emplace_back();
    Scope& scope = frame->scopes.back();
    try {
      for (size_t i = 0; i < def.params.size(); ++i) {
        const Param& p = def.params[i];
        Variable& param = scope[p.name];
        param.type = p.type;
        if (refs[i] && values[i].type() == p.type)
          param.ref = refs[i];
        else if (values[i].type() == p.type)
          param.value = values[i];
        else
          param.value = converted(values[i], p.type, p.name, line, " of " + def.name);
      }
    } catch (...) {
      recycleFrame(st_, std::move(frame));
      throw;
    }
    return runFrame(def, std::move(frame));
  }

 private:
  [[gnu::noinline]] Value invoke(const CommandSpec& spec, std::span<const Arg> args,
                                 bool commandSyntax, int line) {
    CommandResult result;
    try {
      // A raw command gets the bare values. Others get their arguments sorted into flags and
      // values by parseCall before the handler runs.
      if (spec.isRaw()) {
        std::vector<Value> values;
        for (const Arg& a : args) values.push_back(argValue(a));
        result = spec.raw(values, *st_.self);
      } else {
        std::vector<CommandArg> cargs;
        for (const Arg& a : args) {
          CommandArg c;
          c.value = argValue(a);
          if (a.word) {
            c.text = *a.word->word;
            // In command syntax a bare word can be a flag, while an expression is not marked here
            // even if its text begins with a dash. In function syntax, where all arguments are
            // expressions, a string such as "-w" is marked.
            c.maybeFlag = startsLikeFlag(*a.word->word);
          } else if (!commandSyntax && c.value.type() == Type::String) {
            c.maybeFlag = startsLikeFlag(c.value.asString());
          }
          cargs.push_back(std::move(c));
        }
        ParsedCall parsed;
        if (auto err = parseCall(spec, cargs, parsed)) fail(line, *err);
        result = spec.handler(parsed, *st_.self);
      }
    } catch (const MelError&) {
      throw;
    } catch (const std::exception& ex) {
      fail(line, spec.name + ": " + ex.what());
    } catch (...) {
      fail(line, spec.name + ": failed unexpectedly");
    }
    if (!result.ok) {
      // Fail reports the message the handler returned. With an empty message the exception is
      // thrown directly, so nothing is reported twice.
      if (!result.error.empty()) fail(line, result.error);
      throw MelError{location(line) + spec.name + " failed", false};  // the handler reported it
    }
    return result.value;
  }

  // ---- special forms: the language functions that need variables or the evaluator itself ------

  void arity(const std::string& name, std::span<const Arg> args, size_t min, size_t max, int line) {
    // Example text: "tokenize takes 2 to 3 arguments, got 1".
    if (args.size() < min || args.size() > max)
      fail(line, name + " takes " +
                     (min == max ? std::to_string(min)
                                 : std::to_string(min) + " to " + std::to_string(max)) +
                     " argument" + (max == 1 ? "" : "s") + ", got " + std::to_string(args.size()));
  }

  // The variable an argument names, or an error.
  Variable& variableArg(const std::string& name, const Arg& a, int line) {
    if (!a.expr || a.expr->kind != ExprKind::Variable)
      fail(line, name + " needs a variable as its argument");
    return lookup(a.expr->name, line);
  }

  // The arguments arrive unevaluated: catch must evaluate its own inside a try, and clear and
  // tokenize need the variable, not its value.
  [[gnu::noinline]] Value special(SpecialForm form, const std::string& name,
                                  std::span<const Arg> args, int line) {
    if (form == SpecialForm::Catch || form == SpecialForm::CatchQuiet)
      return catchForm(name, args, line);
    if (form == SpecialForm::Size) {
      arity(name, args, 1, 1, line);
      auto measure = [&](const Value& v) -> Value {
        if (v.isArray()) return Value(static_cast<int>(v.arraySize()));
        if (v.type() == Type::String) return Value(static_cast<int>(v.text().size()));
        fail(line, "size needs an array or a string, not " + aType(v.type()));
      };
      // Measured in place, without copying the array or text. The size of a string is its number
      // of bytes.
      if (args[0].expr && args[0].expr->kind == ExprKind::Variable)
        return measure(lookupVar(*args[0].expr).get());
      return measure(argValue(args[0]));
    }
    if (form == SpecialForm::Clear) {
      arity(name, args, 1, 1, line);
      Variable& v = variableArg(name, args[0], line);
      if (!isArrayType(v.type))
        fail(line, "clear needs an array, " + args[0].expr->name + " is " + aType(v.type));
      // Assigned through get(), so an array passed to a proc by reference is emptied for the
      // caller as well.
      v.get() = Value::defaultOf(v.type);
      return {};
    }
    if (form == SpecialForm::Tokenize) return tokenize(args, line);
    if (form == SpecialForm::Eval) {
      std::string text;
      for (size_t i = 0; i < args.size(); ++i)
        text += (i ? " " : "") + argValue(args[i]).asString();
      ExecuteOptions opts;
      opts.scriptFolder = st_.frame().scriptFolder;
      // Passes the quiet state on, so that code run inside catchQuiet stays silent in the nested
      // run too.
      opts.reportErrors = st_.quiet == 0;
      ExecuteResult r = st_.self->execute(text, opts);
      // The nested run has already reported the error, so it is thrown on without fail(). The
      // result carries no fatal mark; stopping supplies it.
      if (!r.ok) throw MelError{r.error, st_.stopping};
      return r.value;
    }
    // source
    arity(name, args, 1, 1, line);
    if (!st_.limits.fileAccess) fail(line, "source: script files are not allowed here");
    // A bare word is taken as written, not through its wordValue, since it is a path.
    std::string path = args[0].word ? *args[0].word->word : argValue(args[0]).asString();
    std::filesystem::path file = st_.self->resolveScript(path, st_.frame().scriptFolder);
    if (file.empty()) {
      // A folder, FIFO or device by that name is named as such, not reported as missing.
      const std::string problem = host::notARegularFile(path);
      fail(line, problem.empty() ? "source: cannot find the script \"" + path + "\""
                                 : "source: cannot source " + problem);
    }
    ExecuteOptions opts;
    opts.sourceName = file.string();
    // Scripts sourced by this one are looked up starting from its own folder.
    opts.scriptFolder = file.parent_path();
    opts.reportErrors = st_.quiet == 0;
    ExecuteResult r = st_.self->sourceFile(file.string(), opts);
    if (!r.ok) throw MelError{r.error, st_.stopping};
    return {};
  }

  Value catchForm(const std::string& name, std::span<const Arg> args, int line) {
    arity(name, args, 1, 1, line);
    struct QuietGuard {
      InterpreterState& st;
      bool on;
      QuietGuard(InterpreterState& s, bool q) : st(s), on(q) {
        if (on) ++st.quiet;
      }
      ~QuietGuard() {
        // Runs on every way out, so an error inside catchQuiet cannot leave later messages
        // suppressed. Plain catch creates the guard switched off, and its errors are still
        // reported.
        if (on) --st.quiet;
      }
    } quiet(st_, name == "catchQuiet");
    try {
      argValue(args[0]);
    } catch (const MelError& e) {
      // Limits and interrupts must end the whole script. Were they caught here, a loop around
      // catch could go on running past them.
      if (e.fatal || st_.stopping) throw;
      return Value(1);
    }
    return Value(0);
  }

  // tokenize(string, [separators,] string[] out): splits at any separator character (blanks by
  // default), skipping empty pieces; returns the count.
  Value tokenize(std::span<const Arg> args, int line) {
    arity("tokenize", args, 2, 3, line);
    std::string text = argValue(args[0]).asString();
    std::string separators =
        args.size() == 3 ? argValue(args[1]).asString() : std::string(" \t\n\r");
    const Arg& out = args.back();
    if (!out.expr || out.expr->kind != ExprKind::Variable)
      fail(line, "tokenize needs a string array variable as its last argument");
    // Looked up after the text and separators have been evaluated, because those may declare
    // variables. An unknown variable is declared as a string array, which is why variableArg is
    // not used.
    Variable* v = find(out.expr->name);
    if (!v) v = &declareLocal(out.expr->name, Type::StringArray);
    if (v->type != Type::StringArray)
      fail(line, "tokenize needs a string array, " + out.expr->name + " is " + aType(v->type));
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
      // Each character of separators splits by itself: "a,b;;c" with ",;" gives a, b and c, and
      // the empty piece between the semicolons is dropped.
      if (separators.find(c) != std::string::npos) {
        if (!piece.empty()) pieces.push_back(std::move(piece));
        // Brings the moved-from string back to a known empty state before it collects the next
        // piece.
        piece.clear();
      } else {
        piece += c;
      }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    // Taken before the list is moved into the variable on the next line.
    int count = static_cast<int>(pieces.size());
    v->get() = Value(std::move(pieces));
    stored(v->get().heapBytes(), line);
    return Value(count);
  }

  InterpreterState& st_;
};

// Keeps the outermost run's bookkeeping (step count, stack base) and the quiet count balanced.
struct RunGuard {
  InterpreterState& st;
  bool outermost;
  bool quiet;
  // Must be built before the run pushes its frame, because an empty frame stack is how the
  // outermost run is recognised. Nested runs, from eval or source, go on with the same step count
  // and stack base, so a script cannot renew its limits through them.
  RunGuard(InterpreterState& s, bool q) : st(s), outermost(s.frames.empty()), quiet(q) {
    if (outermost) {
      st.steps = 0;
      st.stopping = false;
      st.stackBase = static_cast<const char*>(__builtin_frame_address(0));
      st.stackBudget = stackBudgetHere();
    }
    if (quiet) ++st.quiet;
  }
  ~RunGuard() {
    if (quiet) --st.quiet;
    // Turns checkStack off until the next run, which may start at another depth or on another
    // thread.
    if (outermost) st.stackBase = nullptr;
  }
};

// For errors that did not come through fail() and so are not reported yet. The message is sent
// before the text is moved into the result.
ExecuteResult failure(InterpreterState& st, std::string text) {
  if (st.quiet == 0) emitMessage(MessageKind::Error, text);
  return {false, {}, std::move(text)};
}

}  // namespace

bool isSpecialForm(std::string_view name) { return specialFormOf(name) != SpecialForm::None; }

ExecuteResult runProgram(InterpreterState& st, const Program& program,
                         const ExecuteOptions& options) {
  RunGuard run(st, !options.reportErrors);
  std::string where = options.sourceName.empty() ? "" : "file: " + options.sourceName + " ";
  if (static_cast<int>(st.frames.size()) >= st.limits.maxCallDepth) {
    // There is no exception here, so the flag is set by hand: an eval or source around this run
    // then throws a fatal error, which catch lets through.
    st.stopping = true;
    return failure(st, where + "line 1: script stopped: calls nested more than " +
                           std::to_string(st.limits.maxCallDepth) + " deep");
  }
  std::unique_ptr<Frame> frame = takeFrame(st);
  // A spare frame may still hold the parameter scope of a finished proc. TakeFrame gave it a new
  // version, so lookups bound to those variables no longer match.
  frame->scopes.clear();
  frame->paramsOf = nullptr;
  frame->sourceName = options.sourceName;
  frame->scriptFolder = options.scriptFolder;
  frame->scopes.emplace_back();
  st.frames.push_back(std::move(frame));
  ExecuteResult result;
  Evaluator ev(st);
  try {
    // Defines all top-level procs first, so that a script can call one further up than its
    // definition.
    for (const StmtPtr& s : program.statements)
      if (s->kind == StmtKind::Proc) defineProc(st, s->proc);
    for (const StmtPtr& s : program.statements) {
      Stmt const& stmt = *s;
      // A return at the top level ends the program. A stray break or continue has no effect here,
      // and the next statement runs.
      if (ev.exec(stmt) == Flow::Return) break;
    }
    result.value = std::move(st.frame().lastValue);
  } catch (const MelError& e) {
    // Not passed to failure(), since the error was reported where it was raised. Other exceptions,
    // such as a failed allocation, are reported below.
    result = {false, {}, e.text};
  } catch (const std::exception& e) {
    result = failure(st, where + "script stopped: " + e.what());
  }
  // Reached after success and after a caught error alike, and it comes after lastValue has been
  // moved out of the frame.
  popFrame(st);
  return result;
}

ExecuteResult runProc(InterpreterState& st, const ProcDef& proc, const std::vector<Value>& args) {
  RunGuard run(st, false);
  std::unique_ptr<Frame> frame = takeFrame(st);
  frame->scopes.clear();
  frame->paramsOf = nullptr;
  frame->scopes.emplace_back();
  // The empty frame stands for the caller. CallProc needs one on the stack, because location()
  // reads the top frame when an argument is refused, and the error then names the line of the
  // proc's definition.
  st.frames.push_back(std::move(frame));
  ExecuteResult result;
  Evaluator ev(st);
  try {
    // The null entries mean that no argument is passed by reference: a proc run from here works on
    // its own arrays.
    result.value = ev.callProc(proc, args, std::vector<Value*>(args.size(), nullptr), proc.line);
  } catch (const MelError& e) {
    result = {false, {}, e.text};
  } catch (const std::exception& e) {
    result = failure(st, std::string("script stopped: ") + e.what());
  }
  popFrame(st);
  return result;
}

}  // namespace host::mel::detail
