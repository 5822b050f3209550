// VTNetUtils: fetches a small text file over HTTP(S) with libcurl, for the version check.
// The transfer blocks the calling thread; the buffers are process-wide, so fetches must not run
// concurrently (every caller runs on the host's main thread).
#pragma once

#include <cstddef>
#include <string>

#include <kelpra/Limits.h>

class VTNetUtils {
 public:
  VTNetUtils() {}
  ~VTNetUtils() {}

  // The largest body accepted; a longer one aborts the transfer and the fetch fails.
  static constexpr std::size_t kMaxBodyBytes = kelpra::limits::kFetchedBodyBytes;
  // The whole fetch, connecting and every redirect included, ends after this long: it runs on
  // the host's main thread, whose window must not freeze waiting for a silent server.
  static constexpr long kTimeoutSeconds = 10;
  static constexpr long kMaxRedirects = 3;

  // Fetches `url` (http or https only, redirects followed) into `text`. Returns false when the
  // transfer fails, with the reason in `errorText` when it is given; `text` is then left as it
  // was. An HTTP error status is not a failure: its body is returned like any other.
  static bool getTextFromFileURL(const char* url, std::string& text, std::string* errorText);

  // libcurl's write callback: appends size * count bytes to the std::string at `target`.
  // Returns fewer bytes than given (which aborts the transfer) for a null target or a body
  // that would grow past kMaxBodyBytes.
  static std::size_t writeData(void* data, std::size_t size, std::size_t count, void* target);

 private:
  static std::string buffer;
  static char errorBuffer[256];
};
