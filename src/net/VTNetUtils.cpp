// VTNetUtils: one bounded HTTP(S) GET per call through libcurl's easy interface. libcurl is
// loaded on the first fetch, not with the plug-in: it brings TLS, Kerberos, LDAP and SSH libraries
// whose loading would add about 5 ms to every start of the host, for a command rarely run.
#include "net/VTNetUtils.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstring>

std::string VTNetUtils::buffer;
char VTNetUtils::errorBuffer[256];

static_assert(CURL_ERROR_SIZE <= 256, "the error buffer holds libcurl's longest error text");

namespace {

// The libcurl calls a fetch makes.
struct CurlApi {
  CURLcode (*globalInit)(long flags) = nullptr;
  void (*globalCleanup)() = nullptr;
  CURL* (*easyInit)() = nullptr;
  void (*easyCleanup)(CURL* curl) = nullptr;
  CURLcode (*easySetopt)(CURL* curl, CURLoption option, ...) = nullptr;
  CURLcode (*easyPerform)(CURL* curl) = nullptr;
  const char* (*easyStrerror)(CURLcode code) = nullptr;
};

// libcurl, opened once and closed when the plug-in unloads.
class CurlLibrary {
 public:
  CurlLibrary() = default;
  ~CurlLibrary() {
    if (handle_) dlclose(handle_);
  }
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;

  // The calls, or null with the reason in why when the library or one of them is missing.
  const CurlApi* api(std::string& why) {
    if (ready_) return &api_;
    if (!handle_) handle_ = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* text = dlerror();
      why = std::string("Cannot load libcurl: ") + (text ? text : "libcurl.so.4 not found");
      return nullptr;
    }
    ready_ = bind(api_.globalInit, "curl_global_init", why) &&
             bind(api_.globalCleanup, "curl_global_cleanup", why) &&
             bind(api_.easyInit, "curl_easy_init", why) &&
             bind(api_.easyCleanup, "curl_easy_cleanup", why) &&
             bind(api_.easySetopt, "curl_easy_setopt", why) &&
             bind(api_.easyPerform, "curl_easy_perform", why) &&
             bind(api_.easyStrerror, "curl_easy_strerror", why);
    return ready_ ? &api_ : nullptr;
  }

 private:
  template <class F>
  bool bind(F& function, const char* name, std::string& why) {
    function = reinterpret_cast<F>(dlsym(handle_, name));
    if (!function) why = std::string("Cannot load libcurl: ") + name + " is missing";
    return function != nullptr;
  }

  void* handle_ = nullptr;
  bool ready_ = false;
  CurlApi api_;
};

CurlLibrary curlLibrary;

// libcurl's global state, held for one fetch. The init and cleanup calls are reference counted
// by libcurl, so pairing them leaves the state of any other user in the process untouched.
class CurlGlobal {
 public:
  explicit CurlGlobal(const CurlApi& curl)
      : curl_(curl), ok_(curl.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
  ~CurlGlobal() {
    if (ok_) curl_.globalCleanup();
  }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
  bool ok() const { return ok_; }

 private:
  const CurlApi& curl_;
  bool ok_;
};

// An easy handle released on every path.
class EasyHandle {
 public:
  explicit EasyHandle(const CurlApi& api) : api_(api), curl_(api.easyInit()) {}
  ~EasyHandle() {
    if (curl_) api_.easyCleanup(curl_);
  }
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;
  CURL* get() const { return curl_; }

 private:
  const CurlApi& api_;
  CURL* curl_;
};

void setError(std::string* errorText, const CurlApi& api, const char* libcurlText, CURLcode code) {
  if (errorText == nullptr) return;
  *errorText =
      (libcurlText != nullptr && *libcurlText != '\0') ? libcurlText : api.easyStrerror(code);
}

}  // namespace

std::size_t VTNetUtils::writeData(void* data, std::size_t size, std::size_t count, void* target) {
  if (target == nullptr) return 0;
  auto* text = static_cast<std::string*>(target);
  if (size != 0 && count > kMaxBodyBytes / size) return 0;
  const std::size_t bytes = size * count;
  if (bytes > kMaxBodyBytes - text->size()) return 0;
  text->append(static_cast<const char*>(data), bytes);
  return bytes;
}

bool VTNetUtils::getTextFromFileURL(const char* url, std::string& text, std::string* errorText) {
  buffer.clear();
  errorBuffer[0] = '\0';

  std::string why;
  const CurlApi* api = curlLibrary.api(why);
  if (!api) {
    if (errorText) *errorText = why;
    return false;
  }
  CurlGlobal global(*api);
  if (!global.ok()) {
    if (errorText) *errorText = "Cannot initialize libcurl";
    return false;
  }
  EasyHandle handle(*api);
  CURL* curl = handle.get();
  if (curl == nullptr) return false;

  if (api->easySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer) != CURLE_OK) {
    if (errorText) *errorText = "Cannot establish errorBuffer";
    return false;
  }

  // The transfer is bounded in time, redirects and size, and speaks http and https only, so a
  // URL given to the command cannot read local files or speak any other protocol.
  CURLcode code = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = api->easySetopt(curl, option, value);
  };
  set(CURLOPT_URL, url);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_WRITEFUNCTION, &VTNetUtils::writeData);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&buffer));
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
  set(CURLOPT_TIMEOUT, kTimeoutSeconds);
  // No signals from libcurl inside the host process; name lookups run on libcurl's resolver thread.
  set(CURLOPT_NOSIGNAL, 1L);
  if (code != CURLE_OK) {
    setError(errorText, *api, errorBuffer, code);
    return false;
  }

  code = api->easyPerform(curl);
  if (code != CURLE_OK) {
    setError(errorText, *api, errorBuffer, code);
    buffer.clear();
    return false;
  }
  text = buffer;
  return true;
}
