// The MEL parser: recursive descent over the lexer's tokens. Each parse function carries its rule.
#include "mel/Parser.h"

#include <algorithm>
#include <cctype>

namespace host::mel {

namespace {

// Thrown to unwind to the statement loop, which records the error and resynchronises.
struct ParseFailure {
  SyntaxError error;
  bool fatal = false;  // limits exceeded: stop parsing altogether
};

// Thrown once parsing has to stop (a limit was exceeded, or too many errors); caught by run().
struct StopParsing {};

// `matrix` is missing here although isKeyword() has it: the word is reserved, and statement()
// refuses it with a message of its own.
bool isTypeName(const std::string& word) {
  return word == "int" || word == "float" || word == "string" || word == "vector";
}

// Expects a word that passed isTypeName(); anything not matched above falls through to Vector.
Type typeOf(const std::string& word) {
  if (word == "int") return Type::Int;
  if (word == "float") return Type::Float;
  if (word == "string") return Type::String;
  return Type::Vector;
}

// These words cannot name a proc or a back-quoted command, nor start a value. `on`, `true` and the
// like are not among them, so a proc may carry such a name.
bool isKeyword(const std::string& word) {
  static const char* words[] = {"if",   "else",    "for",    "in",       "while",  "do",   "switch",
                                "case", "default", "break",  "continue", "return", "proc", "global",
                                "int",  "float",   "string", "vector",   "matrix"};
  return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return word == w; });
}

// Words MEL reads as int constants in expressions.
bool boolConstant(const std::string& word, int& value) {
  // The comma operator sets the value and returns true in one statement; on false `value` is left
  // alone.
  if (word == "true" || word == "on" || word == "yes") return value = 1, true;
  if (word == "false" || word == "off" || word == "no") return value = 0, true;
  return false;
}

// Works with one current token, `cur_`, normally read in expression mode, with `lexer_` standing
// just behind it. Command arguments need the other lexer mode, so commandWords() moves the lexer
// back to `cur_` and reads the same place again. Errors unwind as exceptions to
// guardedStatement().
class Parser {
 public:
  Parser(std::string_view source, const std::string& sourceName, const ParseLimits& limits)
      : source_(source), lexer_(source), sourceName_(sourceName), limits_(limits) {
    // The parse functions look at `cur_` before reading on, so the first token must be loaded
    // before run().
    advance();
  }

  // The program keeps the statements that parsed even when there are errors, so a caller has to
  // check `errors` before using it.
  ParseResult run() {
    ParseResult result;
    // program -> statement* END
    try {
      while (cur_.kind != Tok::End) {
        if (cur_.kind == Tok::RBrace) {
          // A stray '}' is consumed here because synchronize() stops in front of one. Left to
          // guardedStatement(), the loop would meet the same token again without moving.
          record({cur_.line, "unexpected '}' (no '{' to close)"});
          advance();
          continue;
        }
        if (StmtPtr s = guardedStatement()) result.program.statements.push_back(std::move(s));
      }
    } catch (const StopParsing&) {}
    result.errors = std::move(errors_);
    return result;
  }

 private:
  // ---- tokens ----------------------------------------------------------------------------------

  void advance() { cur_ = lexer_.next(); }

  Token peekNext() {
    // Looking ahead on a copy leaves `lexer_` and `cur_` untouched. The token is read in
    // expression mode.
    Lexer copy = lexer_;
    return copy.next();
  }

  bool at(Tok kind) const { return cur_.kind == kind; }
  bool atIdent(const char* word) const { return cur_.kind == Tok::Ident && cur_.text == word; }

  // Lines count from 1, so 0 can mean "the line of the current token".
  [[noreturn]] void fail(const std::string& message, int line = 0) {
    throw ParseFailure{{line ? line : cur_.line, message}, false};
  }

  [[noreturn]] void failExpected(const std::string& what) {
    // An Error token brings the lexer's own message, such as "unterminated string", which says
    // more than what was expected here.
    if (cur_.kind == Tok::Error) fail(cur_.text);
    fail(what + " expected, found " + tokenDescription(cur_));
  }

  void expect(Tok kind, const char* what) {
    if (!at(kind)) failExpected(std::string("'") + what + "'");
    advance();
  }

  void expectClosing(Tok kind, const char* what, const char* opener, int openLine) {
    if (!at(kind)) {
      if (cur_.kind == Tok::Error) fail(cur_.text);
      fail(std::string("'") + what + "' expected (to close '" + opener + "' at line " +
           std::to_string(openLine) + "), found " + tokenDescription(cur_));
    }
    advance();
  }

  void record(SyntaxError error) {
    errors_.push_back(std::move(error));
    // The error is stored before the limit is tested, so the one that reaches `maxErrors` is still
    // reported.
    if (static_cast<int>(errors_.size()) >= limits_.maxErrors) throw StopParsing{};
  }

  // Skips to just after the next ';' or to a '}' (left for the enclosing block to close), or the
  // end. A '{' … '}' block met on the way is skipped whole, so its statements raise no more errors.
  void synchronize() {
    // For `if ($a { b; c; } d;` the parser fails at '{'. The depth goes to 1, the semicolons
    // inside are passed over, '}' brings it back to 0, and parsing resumes at `d`.
    int depth = 0;
    while (!at(Tok::End)) {
      if (at(Tok::Semicolon) && depth == 0) {
        advance();
        return;
      }
      if (at(Tok::LBrace)) ++depth;
      if (at(Tok::RBrace)) {
        if (depth == 0) return;
        if (--depth == 0) {
          advance();
          return;
        }
      }
      advance();
    }
  }

  struct DepthGuard {
    Parser& p;
    explicit DepthGuard(Parser& parser) : p(parser) {
      // When this throws, the object is not complete and its destructor does not run, so `depth_`
      // stays raised. The failure is fatal and ends the parse, so the count is not needed
      // afterwards.
      if (++p.depth_ > p.limits_.maxDepth)
        throw ParseFailure{{p.cur_.line, "nesting too deep (more than " +
                                             std::to_string(p.limits_.maxDepth) + " levels)"},
                           true};
    }
    ~DepthGuard() { --p.depth_; }
  };

  ExprPtr node(ExprKind kind, int line) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->line = line;
    return e;
  }

  // Sets the node's height from its children and enforces the height limit.
  ExprPtr finish(ExprPtr e) {
    int h = 0;
    // Leaves have height 1, so `1 + 2 + 3` has height 3: the inner sum is 2 and the outer one adds
    // a level. Kids must not be null; a word may lack an expression.
    for (const ExprPtr& k : e->kids) h = std::max(h, k->height);
    for (const CommandWord& w : e->words)
      if (w.expr) h = std::max(h, w.expr->height);
    e->height = h + 1;
    // Long operator chains are built in loops, so the tree deepens without `depth_` rising. This
    // separate limit bounds whatever recurses over the tree, its destruction included.
    if (e->height > limits_.maxExprHeight)
      throw ParseFailure{{e->line, "expression too deeply nested (more than " +
                                       std::to_string(limits_.maxExprHeight) + " levels)"},
                         true};
    return e;
  }

  // ---- statements ------------------------------------------------------------------------------

  // A statement, with errors recorded and the parser resynchronised; null after an error.
  StmtPtr guardedStatement() {
    try {
      return statement();
    } catch (const ParseFailure& failure) {
      // record() may itself throw StopParsing, which passes through the enclosing
      // guardedStatement() calls up to run(), since they catch ParseFailure only.
      record(failure.error);
      if (failure.fatal) throw StopParsing{};
      synchronize();
      return nullptr;
    }
  }

  StmtPtr make(StmtKind kind, int line) {
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    s->line = line;
    return s;
  }

  // statement -> ';' | block | procdef | declaration | if | while | do | for | switch
  //            | 'break' ';' | 'continue' ';' | 'return' [expr] ';' | command ';' | expr ';'
  StmtPtr statement() {
    // One counter serves statements, parentheses, back-quotes and operators alike, so mixed
    // nesting adds up towards the same limit.
    DepthGuard guard(*this);
    int line = cur_.line;
    if (at(Tok::Semicolon)) {
      advance();
      return make(StmtKind::Empty, line);
    }
    if (at(Tok::LBrace)) return block();
    if (at(Tok::Ident)) {
      // A reference into `cur_`, so its content changes with advance(). The branches below finish
      // using `w` before they move on.
      const std::string& w = cur_.text;
      if (w == "global") {
        advance();
        if (atIdent("proc")) return procDef(true, line);
        if (!(at(Tok::Ident) && isTypeName(cur_.text)))
          failExpected("'proc' or a type after 'global'");
        return declaration(true, line);
      }
      if (w == "proc") return procDef(false, line);
      if (isTypeName(w)) return declaration(false, line);
      if (w == "matrix") fail("the matrix type is not supported");
      if (w == "if") return ifStatement();
      if (w == "while") return whileStatement();
      if (w == "do") return doStatement();
      if (w == "for") return forStatement();
      if (w == "switch") return switchStatement();
      if (w == "break" || w == "continue") {
        auto s = make(w == "break" ? StmtKind::Break : StmtKind::Continue, line);
        advance();
        endStatement();
        return s;
      }
      if (w == "return") {
        auto s = make(StmtKind::Return, line);
        advance();
        // A bare `return` is recognised by what may end a statement; `expr` then stays unset.
        if (!at(Tok::Semicolon) && !at(Tok::RBrace) && !at(Tok::End)) s->expr = expression();
        endStatement();
        return s;
      }
      // These words are consumed by the if, switch and for parsers when they are in place, so one
      // that arrives here belongs to none of them.
      if (w == "else" || w == "case" || w == "default" || w == "in")
        fail("'" + w + "' without a matching statement");
      return commandStatement();
    }
    auto s = make(StmtKind::Expr, line);
    s->expr = expression();
    endStatement();
    return s;
  }

  // A statement ends with ';'; it may be left out before '}' and at the end of the text.
  void endStatement() {
    if (at(Tok::Semicolon)) {
      advance();
      return;
    }
    // The '}' is left in place because block() or switchStatement() needs it to finish.
    if (at(Tok::RBrace) || at(Tok::End)) return;
    failExpected("';'");
  }

  // block -> '{' statement* '}'
  StmtPtr block() {
    int line = cur_.line;
    auto s = make(StmtKind::Block, line);
    advance();
    while (!at(Tok::RBrace)) {
      // At the end of the text guardedStatement() could not move on, so the loop has to stop here.
      // The failure reaches the enclosing block, which then reports its own open '{' as well.
      if (at(Tok::End)) fail("'}' expected (to close '{' at line " + std::to_string(line) + ")");
      // Each inner statement recovers for itself, so one bad line does not discard the rest of the
      // block and several errors can be found in one pass.
      if (StmtPtr inner = guardedStatement()) s->body.push_back(std::move(inner));
    }
    advance();
    return s;
  }

  // type -> 'int' | 'float' | 'string' | 'vector'
  Type typeName() {
    if (!(at(Tok::Ident) && isTypeName(cur_.text)))
      failExpected("a type (int, float, string or vector)");
    Type t = typeOf(cur_.text);
    advance();
    return t;
  }

  // declaration -> ['global'] type declarator (',' declarator)* ';'
  // declarator -> VARIABLE ['[' [expr] ']'] ['=' expr]
  StmtPtr declaration(bool isGlobal, int line) {
    auto s = make(StmtKind::Decl, line);
    s->isGlobal = isGlobal;
    s->declType = typeName();
    do {
      if (at(Tok::Comma)) advance();
      if (!at(Tok::Variable)) failExpected("a variable name");
      Declarator d;
      d.name = cur_.text;
      d.line = cur_.line;
      advance();
      if (at(Tok::LBracket)) {
        int open = cur_.line;
        advance();
        d.isArray = true;
        // `$a[]` leaves `size` unset, while `$a[3]` stores an expression, which need not be a
        // constant.
        if (!at(Tok::RBracket)) d.size = expression();
        expectClosing(Tok::RBracket, "]", "[", open);
      }
      if (at(Tok::Assign)) {
        advance();
        // There is no comma operator, so expression() stops at ',' and `int $a = 1, $b = 2` splits
        // into two declarators.
        d.init = expression();
      }
      s->decls.push_back(std::move(d));
    } while (at(Tok::Comma));
    endStatement();
    return s;
  }

  // procdef -> ['global'] 'proc' [type ['[' ']']] IDENT '(' [param (',' param)*] ')' block
  // param -> type VARIABLE ['[' ']']
  StmtPtr procDef(bool isGlobal, int line) {
    // Called with `cur_` on 'proc'. `line` is that of 'global' when the definition starts with it.
    advance();  // 'proc'
    // Shared ownership lets the definition be kept after the statement tree that declared it is
    // gone.
    auto proc = std::make_shared<ProcDef>();
    proc->isGlobal = isGlobal;
    proc->line = line;
    proc->sourceName = sourceName_;
    if (at(Tok::Ident) && isTypeName(cur_.text)) {
      proc->returnType = typeName();
      if (at(Tok::LBracket)) {
        advance();
        expect(Tok::RBracket, "]");
        proc->returnType = arrayOf(proc->returnType);
      }
    }
    if (!at(Tok::Ident) || isKeyword(cur_.text)) failExpected("a proc name");
    proc->name = cur_.text;
    advance();
    int open = cur_.line;
    expect(Tok::LParen, "(");
    while (!at(Tok::RParen)) {
      // The comma is demanded before every parameter but the first, so a trailing one as in `(int
      // $a,)` fails in typeName() at the ')'.
      if (!proc->params.empty()) expect(Tok::Comma, ",");
      Param p;
      p.type = typeName();
      if (!at(Tok::Variable)) failExpected("a parameter name");
      p.name = cur_.text;
      advance();
      if (at(Tok::LBracket)) {
        advance();
        expect(Tok::RBracket, "]");
        p.type = arrayOf(p.type);
      }
      for (const Param& other : proc->params)
        if (other.name == p.name) fail("parameter " + p.name + " declared twice");
      proc->params.push_back(std::move(p));
    }
    expectClosing(Tok::RParen, ")", "(", open);
    if (!at(Tok::LBrace)) failExpected("'{' to start the body of proc " + proc->name);
    proc->body = block();
    auto s = make(StmtKind::Proc, line);
    s->proc = std::move(proc);
    return s;
  }

  // condition -> '(' expr ')'
  ExprPtr condition(const char* keyword) {
    // `keyword` is used for the message alone; the caller has already consumed the word itself.
    int open = cur_.line;
    if (!at(Tok::LParen)) failExpected(std::string("'(' after '") + keyword + "'");
    advance();
    ExprPtr e = expression();
    expectClosing(Tok::RParen, ")", "(", open);
    return e;
  }

  // if -> 'if' condition statement ('else' 'if' condition statement)* ['else' statement]
  StmtPtr ifStatement() {
    auto s = make(StmtKind::If, cur_.line);
    advance();
    s->conditions.push_back(condition("if"));
    // This is statement(), not guardedStatement(), so an error in an unbraced branch drops the
    // whole `if`. A branch in braces still recovers inside block().
    s->branches.push_back(statement());
    // `conditions` and `branches` grow in step: entry i of one belongs to entry i of the other. An
    // `else` goes to the nearest `if`, because the inner call sees it first. An else-if chain is a
    // loop and adds no nesting depth.
    while (atIdent("else")) {
      advance();
      if (atIdent("if")) {
        advance();
        s->conditions.push_back(condition("if"));
        s->branches.push_back(statement());
      } else {
        s->elseBranch = statement();
        break;
      }
    }
    return s;
  }

  // while -> 'while' condition statement
  StmtPtr whileStatement() {
    auto s = make(StmtKind::While, cur_.line);
    advance();
    s->expr = condition("while");
    s->sub = statement();
    return s;
  }

  // do -> 'do' statement 'while' condition ';'
  StmtPtr doStatement() {
    auto s = make(StmtKind::DoWhile, cur_.line);
    advance();
    // The body is a full statement and takes its own ';', so `do foo; while ($a);` has 'while' as
    // the current token here.
    s->sub = statement();
    if (!atIdent("while")) failExpected("'while' after the body of 'do'");
    advance();
    s->expr = condition("while");
    endStatement();
    return s;
  }

  // for -> 'for' '(' VARIABLE 'in' expr ')' statement
  //      | 'for' '(' [expr (',' expr)*] ';' [expr] ';' [expr (',' expr)*] ')' statement
  StmtPtr forStatement() {
    int line = cur_.line;
    advance();
    int open = cur_.line;
    if (!at(Tok::LParen)) failExpected("'(' after 'for'");
    advance();
    if (at(Tok::Variable)) {
      // Both forms can begin with a variable, as in `for ($i in $list)` and `for ($i = 0; …)`, so
      // only the token after it tells them apart.
      Token after = peekNext();
      if (after.kind == Tok::Ident && after.text == "in") {
        auto s = make(StmtKind::ForIn, line);
        s->name = cur_.text;
        // Two steps: past the variable, then past 'in'. The name has to be stored before them.
        advance();
        advance();
        s->expr = expression();
        expectClosing(Tok::RParen, ")", "(", open);
        s->sub = statement();
        return s;
      }
    }
    auto s = make(StmtKind::For, line);
    // All three parts may be empty: `for (;;)` gives empty `init` and `step` lists and no
    // condition.
    s->init = expressionList(Tok::Semicolon);
    expect(Tok::Semicolon, ";");
    if (!at(Tok::Semicolon)) s->expr = expression();
    expect(Tok::Semicolon, ";");
    s->step = expressionList(Tok::RParen);
    expectClosing(Tok::RParen, ")", "(", open);
    s->sub = statement();
    return s;
  }

  // Stops in front of `end` without consuming it. If `end` is missing, the comma check or
  // expression() fails, so the loop cannot run past the end of the text.
  std::vector<ExprPtr> expressionList(Tok end) {
    std::vector<ExprPtr> list;
    while (!at(end)) {
      if (!list.empty()) expect(Tok::Comma, ",");
      list.push_back(expression());
    }
    return list;
  }

  // switch -> 'switch' condition '{' (('case' expr | 'default') ':' statement*)* '}'
  StmtPtr switchStatement() {
    auto s = make(StmtKind::Switch, cur_.line);
    advance();
    s->expr = condition("switch");
    int open = cur_.line;
    if (!at(Tok::LBrace)) failExpected("'{' after 'switch (…)'");
    advance();
    while (!at(Tok::RBrace)) {
      SwitchCase c;
      c.line = cur_.line;
      if (atIdent("case")) {
        advance();
        // Starting at logicalOr() leaves out assignments and `?:`, which need parentheses in a
        // case label. The ':' that follows thus belongs to the label.
        c.value = logicalOr();
      } else if (atIdent("default")) {
        // For `default` the value stays unset, which is what sets it apart from a `case`.
        advance();
      } else if (s->cases.empty()) {
        failExpected("'case' or 'default'");
      } else {
        if (at(Tok::End)) fail("'}' expected (to close '{' at line " + std::to_string(open) + ")");
        // Statements go to the most recent label. In `case 1: case 2: foo;` the first case
        // therefore has an empty body and `foo` is stored under the second.
        if (StmtPtr inner = guardedStatement()) s->cases.back().body.push_back(std::move(inner));
        continue;
      }
      expect(Tok::Colon, ":");
      s->cases.push_back(std::move(c));
    }
    advance();
    return s;
  }

  // command -> IDENT word* | IDENT '(' args ')' (function syntax; a single parenthesised argument
  //            followed by more words continues in command syntax: `setAttr ($n + ".w") -l on`)
  StmtPtr commandStatement() {
    auto s = make(StmtKind::Expr, cur_.line);
    if (peekNext().kind != Tok::LParen) {
      s->expr = command(false);
      endStatement();
      return s;
    }
    // Reads `name (…)` as a call first; what follows the ')' decides below whether it stays one.
    ExprPtr call = primary();
    if (at(Tok::Semicolon) || at(Tok::RBrace) || at(Tok::End)) {
      s->expr = std::move(call);
    } else if (call->kids.size() == 1 && startsCommandWord()) {
      // In `setAttr ($n + ".w") -l on` the call has one argument and '-' is glued to `l`. The
      // argument is moved into a new Command node as its first word, and commandWords() adds `-l`
      // and `on`.
      auto cmd = node(ExprKind::Command, call->line);
      cmd->name = call->name;
      CommandWord first;
      first.expr = std::move(call->kids.front());
      cmd->words.push_back(std::move(first));
      commandWords(*cmd, false);
      s->expr = finish(std::move(cmd));
    } else {
      pending_ = std::move(call);  // the call is the first operand of a longer expression
      s->expr = expression();
    }
    endStatement();
    return s;
  }

  // Whether the current token starts another command word rather than continuing an expression:
  // a value, or a '-' glued to a flag name or a number ("-type", "-1").
  bool startsCommandWord() const {
    switch (cur_.kind) {
      case Tok::Int:
      case Tok::Float:
      case Tok::String:
      case Tok::Variable:
      case Tok::Ident:
      case Tok::LParen:
      case Tok::Backquote:
      case Tok::VecOpen: return true;
      case Tok::Minus: {
        // The expression lexer has split `-type` into '-' and a name, so the source itself is
        // consulted to see whether they touch. A '-' that is the last byte yields zero and does
        // not count.
        char next = source_.size() > cur_.offset + 1 ? source_[cur_.offset + 1] : '\0';
        return std::isalnum(static_cast<unsigned char>(next)) || next == '.';
      }
      default: return false;
    }
  }

  // The command named by the current identifier, then its words.
  ExprPtr command(bool inBackquote) {
    auto cmd = node(ExprKind::Command, cur_.line);
    cmd->name = cur_.text;
    // Reading restarts right behind the name. An Ident keeps its exact lexeme, so its size gives
    // the distance.
    lexer_.reset(cur_.offset + cur_.text.size(), cur_.line);
    advance();
    commandWords(*cmd, inBackquote);
    return finish(std::move(cmd));
  }

  // words -> (WORD | NUMBER | STRING | VARIABLE postfix* | '(' expr ')' | '<<' vector '>>' | '`' command '`')*
  // Words end at ';', '}', ')', the end, or the closing back-quote. On return cur_ is that token.
  void commandWords(Expr& cmd, bool inBackquote) {
    for (;;) {
      // `cur_` was read in expression mode, where `-type` is two tokens and `a|b` contains an
      // error. Going back to its start and reading a word discards that, so such an error is not
      // reported.
      lexer_.reset(cur_.offset, cur_.line);
      Token w = lexer_.nextWord();
      switch (w.kind) {
        case Tok::Semicolon:
        case Tok::RBrace:
        case Tok::RParen:
        case Tok::End:
          // The terminator is read again in expression mode, which restores the usual relation
          // between `cur_` and `lexer_` for the caller.
          lexer_.reset(w.offset, w.line);
          advance();
          return;
        case Tok::Backquote:
          lexer_.reset(w.offset, w.line);
          advance();
          // Inside a back-quoted command the next '`' closes it. A nested one has to stand in
          // parentheses, where the expression parser handles it.
          if (inBackquote) return;
          cmd.words.push_back(exprWord(backquote()));
          break;
        case Tok::LParen:
        case Tok::Variable:
        case Tok::VecOpen:
          lexer_.reset(w.offset, w.line);
          advance();
          // postfix() and not expression(), because binary operators do not join words: in `move
          // $x -1` it stops after `$x`, and `-1` is then read as a separate number.
          cmd.words.push_back(exprWord(postfix()));
          break;
        case Tok::String: {
          auto lit = node(ExprKind::Literal, w.line);
          // Quoted text is stored as a literal expression and not in `word`, so `"-l"` and `-l`
          // remain distinct in the tree.
          lit->value = Value(w.text);
          cmd.words.push_back(exprWord(finish(std::move(lit))));
          advance();
          break;
        }
        case Tok::Int:
        case Tok::Float:
        case Tok::Word: {
          CommandWord word;
          // The spelling is kept beside the typed value: `-1` has the word "-1" and the int -1.
          word.word = w.text;
          word.wordValue = w.kind == Tok::Int     ? Value(w.intValue)
                           : w.kind == Tok::Float ? Value(w.floatValue)
                                                  : Value(w.text);
          cmd.words.push_back(std::move(word));
          advance();
          break;
        }
        // An array argument has to be written in parentheses, as in `foo ({1, 2})`, so that the
        // expression parser reads the braces.
        case Tok::LBrace: fail("unexpected '{' in the arguments of " + cmd.name, w.line);
        default: fail(w.kind == Tok::Error ? w.text : "unexpected " + tokenDescription(w), w.line);
      }
    }
  }

  static CommandWord exprWord(ExprPtr e) {
    CommandWord w;
    w.expr = std::move(e);
    return w;
  }

  // backquote -> '`' IDENT words '`'
  ExprPtr backquote() {
    DepthGuard guard(*this);
    int open = cur_.line;
    advance();
    if (!at(Tok::Ident) || isKeyword(cur_.text)) failExpected("a command name after '`'");
    ExprPtr cmd = command(true);
    // command() also returns at ';', '}', ')' and the end of the text, so the closing back-quote
    // has to be checked.
    if (!at(Tok::Backquote))
      fail("'`' expected (to close '`' at line " + std::to_string(open) + "), found " +
           tokenDescription(cur_));
    advance();
    return cmd;
  }

  // ---- expressions -----------------------------------------------------------------------------

  ExprPtr expression() { return assignment(); }

  // `kids[0]` is the left operand and `kids[1]` the right one. `line` is that of the operator, so
  // an error in a long expression points at the right row.
  ExprPtr binary(Tok op, ExprPtr left, ExprPtr right, int line) {
    auto e = node(ExprKind::Binary, line);
    e->op = op;
    e->kids.push_back(std::move(left));
    e->kids.push_back(std::move(right));
    return finish(std::move(e));
  }

  static bool isAssignable(const Expr& e) {
    if (e.kind == ExprKind::Variable) return true;
    // Indexing must apply directly to a variable: `$a[0]` can be assigned, `$a[0][1]` and
    // `foo()[0]` cannot.
    if (e.kind == ExprKind::Index) return e.kids[0]->kind == ExprKind::Variable;
    if (e.kind == ExprKind::Component) return isAssignable(*e.kids[0]);
    return false;
  }

  // assignment -> ternary [('=' | '+=' | '-=' | '*=' | '/=') assignment]
  ExprPtr assignment() {
    // The left side is parsed as an ordinary expression and judged once an assignment operator
    // follows, which avoids looking ahead for one.
    ExprPtr target = ternary();
    Tok op = cur_.kind;
    if (op != Tok::Assign && op != Tok::PlusAssign && op != Tok::MinusAssign &&
        op != Tok::StarAssign && op != Tok::SlashAssign)
      return target;
    int line = cur_.line;
    if (!isAssignable(*target))
      fail("only a variable, an array element or a vector component can be assigned");
    // The guards taken while parsing the target are released by now, so a chain such as `$a = $b =
    // $c = …` needs its own to bound the recursion.
    DepthGuard guard(*this);
    advance();
    auto e = node(ExprKind::Assign, line);
    e->op = op;
    e->kids.push_back(std::move(target));
    // Recursing on the right makes assignment right-associative: `$a = $b = 3` becomes `$a = ($b =
    // 3)`.
    e->kids.push_back(assignment());
    return finish(std::move(e));
  }

  // ternary -> or ['?' expression ':' ternary]
  ExprPtr ternary() {
    ExprPtr cond = logicalOr();
    if (!at(Tok::Question)) return cond;
    DepthGuard guard(*this);
    auto e = node(ExprKind::Ternary, cur_.line);
    advance();
    e->kids.push_back(std::move(cond));
    e->kids.push_back(expression());
    expect(Tok::Colon, ":");
    // The last part is again a ternary, so `$a ? 1 : $b ? 2 : 3` groups as `$a ? 1 : ($b ? 2 :
    // 3)`. An assignment there needs parentheses.
    e->kids.push_back(ternary());
    return finish(std::move(e));
  }

  // or -> and ('||' and)*
  ExprPtr logicalOr() {
    // Each binary level parses the tighter level for its operands and loops over its own
    // operators, so '||' binds loosest of them and '&&' next.
    ExprPtr left = logicalAnd();
    while (at(Tok::OrOr)) {
      int line = cur_.line;
      advance();
      left = binary(Tok::OrOr, std::move(left), logicalAnd(), line);
    }
    return left;
  }

  // and -> equality ('&&' equality)*
  ExprPtr logicalAnd() {
    ExprPtr left = equality();
    while (at(Tok::AndAnd)) {
      int line = cur_.line;
      advance();
      left = binary(Tok::AndAnd, std::move(left), equality(), line);
    }
    return left;
  }

  // equality -> comparison (('==' | '!=') comparison)*
  ExprPtr equality() {
    ExprPtr left = comparison();
    while (at(Tok::Equal) || at(Tok::NotEqual)) {
      Tok op = cur_.kind;
      int line = cur_.line;
      advance();
      left = binary(op, std::move(left), comparison(), line);
    }
    return left;
  }

  // comparison -> additive (('<' | '<=' | '>' | '>=') additive)*
  ExprPtr comparison() {
    // Comparisons group from the left and yield 1 or 0, so `3 > 2 > 1` is `1 > 1`, which is 0.
    ExprPtr left = additive();
    while (at(Tok::Less) || at(Tok::LessEqual) || at(Tok::Greater) || at(Tok::GreaterEqual)) {
      Tok op = cur_.kind;
      int line = cur_.line;
      advance();
      left = binary(op, std::move(left), additive(), line);
    }
    return left;
  }

  // additive -> multiplicative (('+' | '-') multiplicative)*
  ExprPtr additive() {
    ExprPtr left = multiplicative();
    while (at(Tok::Plus) || at(Tok::Minus)) {
      Tok op = cur_.kind;
      int line = cur_.line;
      advance();
      // Making the result the new left side gives left grouping: `10 - 4 - 3` is (10 - 4) - 3 = 3,
      // not 9.
      left = binary(op, std::move(left), multiplicative(), line);
    }
    return left;
  }

  // multiplicative -> unary (('*' | '/' | '%' | '^') unary)*
  ExprPtr multiplicative() {
    ExprPtr left = unary();
    // '^', the cross product, has the rank of '*', so `$a + $b ^ $c` means `$a + ($b ^ $c)`.
    while (at(Tok::Star) || at(Tok::Slash) || at(Tok::Percent) || at(Tok::Caret)) {
      Tok op = cur_.kind;
      int line = cur_.line;
      advance();
      left = binary(op, std::move(left), unary(), line);
    }
    return left;
  }

  // unary -> ('-' | '!' | '+') unary | ('++' | '--') postfix | postfix
  ExprPtr unary() {
    // Operands of the binary levels pass through here, so this guard also bounds runs such as `- -
    // - 1`.
    DepthGuard guard(*this);
    int line = cur_.line;
    if (at(Tok::Minus) || at(Tok::Not) || at(Tok::Plus)) {
      Tok op = cur_.kind;
      advance();
      ExprPtr operand = unary();
      // A unary plus leaves no node behind; its operand is returned as it is, whatever its type.
      if (op == Tok::Plus) return operand;
      auto e = node(ExprKind::Unary, line);
      e->op = op;
      e->kids.push_back(std::move(operand));
      return finish(std::move(e));
    }
    if (at(Tok::PlusPlus) || at(Tok::MinusMinus)) {
      Tok op = cur_.kind;
      advance();
      ExprPtr target = postfix();
      // The saved line is passed because `cur_` already stands behind the operand, possibly on a
      // later line.
      if (!isAssignable(*target)) fail("'++' and '--' need a variable", line);
      auto e = node(ExprKind::IncDec, line);
      e->op = op;
      // Tells `++$a` from `$a++`: postfix() builds the same kind of node without setting this
      // flag.
      e->prefix = true;
      e->kids.push_back(std::move(target));
      return finish(std::move(e));
    }
    return postfix();
  }

  // postfix -> primary ('[' expr ']' | '.' IDENT | '++' | '--')*
  ExprPtr postfix() {
    ExprPtr e = primary();
    for (;;) {
      int line = cur_.line;
      // The bracket must touch what it indexes. In a command, `foo $a[0]` has one argument, while
      // `foo $a [0]` has two, the second being the word `[0]`.
      if (at(Tok::LBracket) && !cur_.spaceBefore) {
        advance();
        auto idx = node(ExprKind::Index, line);
        idx->kids.push_back(std::move(e));
        idx->kids.push_back(expression());
        expectClosing(Tok::RBracket, "]", "[", line);
        e = finish(std::move(idx));
      } else if (at(Tok::Dot) && !cur_.spaceBefore) {
        advance();
        if (!at(Tok::Ident) || (cur_.text != "x" && cur_.text != "y" && cur_.text != "z"))
          failExpected("a vector component (x, y or z) after '.'");
        auto c = node(ExprKind::Component, line);
        c->name = cur_.text;
        c->kids.push_back(std::move(e));
        advance();
        e = finish(std::move(c));
      } else if ((at(Tok::PlusPlus) || at(Tok::MinusMinus)) && isAssignable(*e)) {
        // The result is not assignable, so a second `++` is not taken and ends the loop. After
        // something like `5` the operator is likewise left for the caller to reject.
        auto inc = node(ExprKind::IncDec, line);
        inc->op = cur_.kind;
        advance();
        inc->kids.push_back(std::move(e));
        e = finish(std::move(inc));
      } else {
        return e;
      }
    }
  }

  // primary -> INT | FLOAT | STRING | VARIABLE | '(' expr ')' | '{' [expr (',' expr)*] '}'
  //          | '<<' expr ',' expr ',' expr '>>' | backquote | IDENT '(' [expr (',' expr)*] ')'
  //          | 'true' | 'false' | 'on' | 'off' | 'yes' | 'no'
  ExprPtr primary() {
    if (pending_) return std::move(pending_);
    switch (cur_.kind) {
      case Tok::Int:
      case Tok::Float:
      case Tok::String: return literal();
      case Tok::Variable: return variable();
      case Tok::LParen: return parenthesised();
      case Tok::LBrace: return arrayLiteral();
      case Tok::VecOpen: return vectorLiteral();
      case Tok::Backquote: return backquote();
      case Tok::Ident: return identifier();
      case Tok::Error: fail(cur_.text);
      default: failExpected("an expression");
    }
  }

  // literal -> INT | FLOAT | STRING
  ExprPtr literal() {
    auto e = node(ExprKind::Literal, cur_.line);
    e->value = cur_.kind == Tok::Int     ? Value(cur_.intValue)
               : cur_.kind == Tok::Float ? Value(cur_.floatValue)
                                         : Value(cur_.text);
    advance();
    return finish(std::move(e));
  }

  // variable -> VARIABLE
  ExprPtr variable() {
    auto e = node(ExprKind::Variable, cur_.line);
    e->name = cur_.text;
    advance();
    return finish(std::move(e));
  }

  // parenthesised -> '(' expr ')'
  ExprPtr parenthesised() {
    const int line = cur_.line;
    DepthGuard guard(*this);
    advance();
    // No node records the parentheses; they show only in the shape of the tree. `($a) = 3` is thus
    // accepted like `$a = 3`.
    ExprPtr e = expression();
    expectClosing(Tok::RParen, ")", "(", line);
    return e;
  }

  // arrayLiteral -> '{' [expr (',' expr)*] '}'
  ExprPtr arrayLiteral() {
    const int line = cur_.line;
    DepthGuard guard(*this);
    advance();
    auto e = node(ExprKind::ArrayLit, line);
    while (!at(Tok::RBrace)) {
      // `{}` gives a node without kids. A trailing comma is refused, because expression() then
      // meets the '}'. At the start of a statement '{' opens a block and does not get here.
      if (!e->kids.empty()) {
        if (!at(Tok::Comma)) {
          // At a ';' or the end of the text the closing brace was most likely forgotten, so the
          // message names the line of the opening one.
          if (at(Tok::Semicolon) || at(Tok::End))
            fail("'}' expected (to close '{' at line " + std::to_string(line) + ")");
          failExpected("',' or '}'");
        }
        advance();
      }
      e->kids.push_back(expression());
    }
    advance();
    return finish(std::move(e));
  }

  // vectorLiteral -> '<<' expr ',' expr ',' expr '>>'
  ExprPtr vectorLiteral() {
    const int line = cur_.line;
    DepthGuard guard(*this);
    advance();
    auto e = node(ExprKind::VectorLit, line);
    for (int i = 0; i < 3; ++i) {
      if (i) expect(Tok::Comma, ",");
      // Components are read below the comparison level, so `<` or `&&` inside a vector literal
      // needs parentheses.
      e->kids.push_back(additive());
    }
    expectClosing(Tok::VecClose, ">>", "<<", line);
    return finish(std::move(e));
  }

  // identifier -> 'true' | 'false' | 'on' | 'off' | 'yes' | 'no' | IDENT '(' [expr (',' expr)*] ')'
  ExprPtr identifier() {
    const int line = cur_.line;
    int constant = 0;
    // The look-ahead lets a proc named like a constant be called: `on(1)` is a call, while `on`
    // alone is the int 1.
    if (peekNext().kind != Tok::LParen && boolConstant(cur_.text, constant)) {
      auto e = node(ExprKind::Literal, line);
      e->value = Value(constant);
      advance();
      return finish(std::move(e));
    }
    if (isKeyword(cur_.text)) failExpected("an expression");
    // Copied, because advance() overwrites `cur_`.
    std::string name = cur_.text;
    advance();
    if (!at(Tok::LParen))
      fail("'" + name + "' is not a value here; call it as " + name + "(…) or use `" + name + " …`",
           line);
    return callArguments(std::move(name), line);
  }

  // callArguments -> '(' [expr (',' expr)*] ')', after the called name
  ExprPtr callArguments(std::string name, int line) {
    DepthGuard guard(*this);
    advance();
    auto call = node(ExprKind::Call, line);
    call->name = std::move(name);
    // `foo()` leaves `kids` empty. As in arrayLiteral(), the comma is checked before each argument
    // but the first, so `foo(1,)` fails.
    while (!at(Tok::RParen)) {
      if (!call->kids.empty()) {
        if (!at(Tok::Comma)) {
          if (at(Tok::Error)) fail(cur_.text);
          fail("')' expected (to close '(' at line " + std::to_string(line) + "), found " +
               tokenDescription(cur_));
        }
        advance();
      }
      call->kids.push_back(expression());
    }
    advance();
    return finish(std::move(call));
  }

  // A view and not a copy, so the text must outlive the parser; startsCommandWord() looks into it
  // directly.
  std::string_view source_;
  Lexer lexer_;
  Token cur_;
  ExprPtr pending_;  // an already parsed primary the expression parser starts from
  std::string sourceName_;
  ParseLimits limits_;
  std::vector<SyntaxError> errors_;
  int depth_ = 0;
};

}  // namespace

ParseResult parse(std::string_view source, const std::string& sourceName,
                  const ParseLimits& limits) {
  // The parser serves a single text. Syntax errors come back in the result, since the exceptions
  // used for unwinding are caught inside run().
  Parser parser(source, sourceName, limits);
  return parser.run();
}

}  // namespace host::mel
