// The message sink: a replaceable handler behind a lock, and the default console handler.
#include "core/Messages.h"

#include <cstdio>
#include <mutex>

namespace host {
namespace {

// Routes each message to one process-wide handler, or to the console when none is set. Setting a
// handler returns the old one, which is how a capture takes over for its lifetime and hands back
// afterwards. The mutex guards the handler slot only, not the handler's own work, so handlers can
// run on several threads at once.
std::mutex& handlerMutex() {
  static std::mutex m;
  return m;
}

// A function-local static is built on first use, so messages sent during static initialization
// work too. Hold handlerMutex while using the reference.
MessageHandler& currentHandler() {
  static MessageHandler handler;
  return handler;
}

}  // namespace

void emitMessage(MessageKind kind, std::string_view text) {
  MessageHandler handler;
  {
    std::lock_guard lock(handlerMutex());
    // Works on a copy, so a handler replaced meanwhile can still be finishing a call.
    handler = currentHandler();
  }
  // Called outside the lock so a handler may itself emit or swap handlers.
  if (handler)
    handler(kind, text);
  else
    defaultMessageHandler(kind, text);
}

MessageHandler setMessageHandler(MessageHandler handler) {
  std::lock_guard lock(handlerMutex());
  MessageHandler old = std::move(currentHandler());
  currentHandler() = std::move(handler);
  return old;
}

std::string formatMessage(MessageKind kind, std::string_view text) {
  std::string out;
  switch (kind) {
    case MessageKind::Output: out = text; break;
    case MessageKind::Info: out.append(text).append("\n"); break;
    case MessageKind::Warning: out.append("// Warning: ").append(text).append("\n"); break;
    case MessageKind::Error: out.append("// Error: ").append(text).append("\n"); break;
  }
  return out;
}

void defaultMessageHandler(MessageKind kind, std::string_view text) {
  const std::string line = formatMessage(kind, text);
  if (kind == MessageKind::Output || kind == MessageKind::Info) {
    std::fwrite(line.data(), 1, line.size(), stdout);
  } else {
    // Flush pending output first so a terminal shows both streams in the order they came.
    std::fflush(stdout);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
}

ScopedMessageCapture::ScopedMessageCapture() {
  // The handler keeps `this`, so the object must stay at its address.
  previous_ = setMessageHandler([this](MessageKind kind, std::string_view text) {
    std::lock_guard lock(mutex_);
    messages_.push_back({kind, std::string(text)});
  });
}

// Nested captures must end in reverse order, or an outer one would put back its handler too early.
ScopedMessageCapture::~ScopedMessageCapture() { setMessageHandler(std::move(previous_)); }

// Reads without the lock, so emitting must have finished.
std::vector<std::string> ScopedMessageCapture::texts(MessageKind kind) const {
  std::vector<std::string> out;
  for (const Message& m : messages_)
    if (m.kind == kind) out.push_back(m.text);
  return out;
}

std::string ScopedMessageCapture::formatted() const {
  std::string out;
  for (const Message& m : messages_) out += formatMessage(m.kind, m.text);
  return out;
}

bool ScopedMessageCapture::contains(MessageKind kind, std::string_view fragment) const {
  for (const Message& m : messages_)
    if (m.kind == kind && m.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace host
