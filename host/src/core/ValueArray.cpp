// Bounds failure of the host's arrays.
#include <maya/MValueArray.h>

#include "core/Messages.h"

#include <cstdlib>
#include <string>

namespace host::detail {

void arrayIndexOutOfRange(std::size_t index, std::size_t length) {
  emitMessage(MessageKind::Error, "array index " + std::to_string(index) +
                                      " out of range (length " + std::to_string(length) + ")");
  std::abort();
}

}  // namespace host::detail
