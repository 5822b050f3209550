// The one message sink of the host: every text the host library reports goes through here, so the
// batch program can print it, the GUI can show it and tests can capture it.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class MessageKind {
  Output,   // raw script output (MEL print): no prefix, no added line break
  Info,     // one line of information
  Warning,  // shown as "// Warning: TEXT"
  Error,    // shown as "// Error: TEXT"
};

using MessageHandler = std::function<void(MessageKind, std::string_view)>;

// Sends one message to the current handler. Safe to call from any thread.
void emitMessage(MessageKind kind, std::string_view text);

// Installs a handler (an empty function restores the default) and returns the previous one.
MessageHandler setMessageHandler(MessageHandler handler);

// The text the default handler writes for a message, line break included where it adds one:
// Output as it is, Info + "\n", "// Warning: TEXT\n", "// Error: TEXT\n".
std::string formatMessage(MessageKind kind, std::string_view text);

// Writes Output and Info to stdout, Warning and Error to stderr, as formatMessage shows them.
void defaultMessageHandler(MessageKind kind, std::string_view text);

// Collects every message emitted while it lives, instead of printing them; restores the previous
// handler when destroyed. Captures nest: the innermost one collects. Messages may arrive from any
// thread; read them once the work that emits them is done.
class ScopedMessageCapture {
 public:
  struct Message {
    MessageKind kind;
    std::string text;
  };

  ScopedMessageCapture();
  ~ScopedMessageCapture();
  ScopedMessageCapture(const ScopedMessageCapture&) = delete;
  ScopedMessageCapture& operator=(const ScopedMessageCapture&) = delete;

  const std::vector<Message>& messages() const { return messages_; }
  // The texts of the messages of one kind, in order.
  std::vector<std::string> texts(MessageKind kind) const;
  // Everything as the default handler would have written it, in order.
  std::string formatted() const;
  // True if a message of this kind contains the fragment.
  bool contains(MessageKind kind, std::string_view fragment) const;
  void clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
  }

 private:
  std::vector<Message> messages_;
  std::mutex mutex_;  // guards messages_ while they arrive
  MessageHandler previous_;
};

}  // namespace host
