// Fuzzes MEL string quoting, the host's and the plug-in's: any byte string, quoted into a MEL
// statement, parsed and evaluated, must give back exactly the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <maya/MString.h>

#include "core/Messages.h"
#include "mel/Interpreter.h"
#include "scene/SceneStatements.h"
#include "util/VTMelString.h"

namespace {

// Evaluates `string $q = LITERAL;` and traps unless $q holds `expected`.
void checkLiteral(host::mel::Interpreter& interp, const std::string& literal,
                  std::string_view expected) {
  host::mel::ExecuteOptions quiet;
  quiet.reportErrors = false;
  const std::string assign = "global string $q; $q = " + literal + ";";
  const auto r = interp.execute(assign, quiet);
  const host::mel::Value* q = interp.global("$q");
  if (!r.ok || !q || q->type() != host::mel::Type::String || q->text() != expected) std::abort();
  // The statement survives being quoted again, as generated command text for eval.
  const auto e =
      interp.execute("global string $q; $q = \"\"; eval(" + host::melQuoted(assign) + ");", quiet);
  q = interp.global("$q");
  if (!e.ok || !q || q->text() != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static host::mel::Interpreter* interp = [] {
    host::setMessageHandler([](host::MessageKind, std::string_view) {});
    auto* in = new host::mel::Interpreter;
    in->setFileAccess(false);
    return in;
  }();
  if (size > 1 << 12) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkLiteral(*interp, host::melQuoted(bytes), bytes);
  const MString quoted = VTMelQuote(MString(bytes));
  checkLiteral(*interp, std::string(quoted.asChar(), quoted.length()), bytes);
  return 0;
}
