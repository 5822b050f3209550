// The MEL syntax tree the parser builds and the evaluator walks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mel/Lexer.h"
#include "mel/Value.h"

namespace host::mel {

namespace detail {
struct Variable;
}

struct Expr;
struct Stmt;
struct ProcDef;
using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;

// One argument of a call in command syntax: a bare word (kept as written) or an expression.
struct CommandWord {
  std::optional<std::string> word;  // bare word text ("-width", "pPlane1.vtx[3]", "1.50")
  Value wordValue;                  // the word as a value: Int/Float when numeric, else String
  ExprPtr expr;                     // otherwise: "string", $var, (expression), `command`
};

enum class ExprKind {
  Literal,    // value
  VectorLit,  // kids: x, y, z
  ArrayLit,   // kids: elements
  Variable,   // name ("$x")
  Index,      // kids: array, index
  Component,  // kids: vector; name: "x" | "y" | "z"
  Unary,      // op: Minus | Not; kids: operand
  Binary,     // op; kids: left, right
  Ternary,    // kids: condition, then, else
  Assign,     // op: Assign | PlusAssign | …; kids: target, value
  IncDec,     // op: PlusPlus | MinusMinus; prefix; kids: target
  Call,       // function syntax: name(kids…)
  Command,    // command syntax: name words…  (statements and back-quotes)
};

struct Expr {
  ExprKind kind;
  int line = 1;
  int height = 1;  // longest path to a leaf, bounded by the parser
  Tok op = Tok::End;
  bool prefix = false;
  std::string name;
  Value value;
  std::vector<ExprPtr> kids;
  std::vector<CommandWord> words;
  // A variable expression remembers the variable it found, for as long as the frame it was found
  // in declares nothing new (the frame's version says so).
  mutable std::uint64_t boundVersion = 0;
  mutable detail::Variable* boundVariable = nullptr;
  // A call of a proc remembers it while no command or proc has been defined or removed since.
  // Weakly: a recursive proc's own body holds such calls, and a strong pointer would keep the
  // proc (and its whole syntax tree) alive for ever.
  mutable std::weak_ptr<const ProcDef> boundProc;
  mutable std::uint64_t boundCommands = 0, boundProcs = 0;
  // Which of the names the evaluator handles itself a call names, once looked up (-1: not yet).
  mutable signed char specialForm = -1;
};

struct Declarator {
  std::string name;  // "$x"
  bool isArray = false;
  ExprPtr size;  // int $a[4]: the declared size (ignored beyond evaluation, as MEL grows arrays)
  ExprPtr init;
  int line = 1;
};

struct Param {
  Type type = Type::Int;  // array types for "string $a[]"
  std::string name;
};

struct ProcDef {
  bool isGlobal = false;
  Type returnType = Type::None;
  std::string name;
  std::vector<Param> params;
  StmtPtr body;
  int line = 1;
  std::string sourceName;  // the file that defined it, for messages and whatIs
};

struct SwitchCase {
  ExprPtr value;  // null for default
  int line = 1;
  std::vector<StmtPtr> body;
};

enum class StmtKind {
  Expr,     // expr
  Decl,     // [global] type declarators…
  Block,    // body
  If,       // conditions[i] -> branches[i]; elseBranch
  While,    // expr, sub
  DoWhile,  // sub, expr
  For,      // init (exprs), expr (cond, may be null), step (exprs), sub
  ForIn,    // name (loop variable), expr (array), sub
  Switch,   // expr, cases
  Break,
  Continue,
  Return,  // expr (may be null)
  Proc,    // proc
  Empty,
};

struct Stmt {
  StmtKind kind;
  int line = 1;
  ExprPtr expr;
  std::vector<StmtPtr> body;  // Block statements
  StmtPtr sub;                // loop body
  // Decl
  bool isGlobal = false;
  Type declType = Type::None;  // scalar type; declarators say if they are arrays
  std::vector<Declarator> decls;
  // If
  std::vector<ExprPtr> conditions;
  std::vector<StmtPtr> branches;
  StmtPtr elseBranch;
  // For
  std::vector<ExprPtr> init;
  std::vector<ExprPtr> step;
  // ForIn
  std::string name;
  // Switch
  std::vector<SwitchCase> cases;
  // Proc
  std::shared_ptr<ProcDef> proc;
};

// A parsed text: its top-level statements.
struct Program {
  std::vector<StmtPtr> statements;
};

}  // namespace host::mel
