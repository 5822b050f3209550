// VTNetUtils: one bounded HTTP(S) GET per call through libcurl's easy interface.
#include "VTNetUtils.h"

#include <curl/curl.h>

#include <cstring>

std::string VTNetUtils::buffer;
char VTNetUtils::errorBuffer[256];

static_assert(CURL_ERROR_SIZE <= 256, "the error buffer holds libcurl's longest error text");

namespace {

// libcurl's global state, held for one fetch. The init and cleanup calls are reference counted
// by libcurl, so pairing them leaves the state of any other user in the process untouched.
class CurlGlobal {
public:
    CurlGlobal() : ok_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
    ~CurlGlobal() {
        if (ok_) curl_global_cleanup();
    }
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

// An easy handle released on every path.
class EasyHandle {
public:
    EasyHandle() : curl_(curl_easy_init()) {}
    ~EasyHandle() {
        if (curl_) curl_easy_cleanup(curl_);
    }
    EasyHandle(const EasyHandle&) = delete;
    EasyHandle& operator=(const EasyHandle&) = delete;
    CURL* get() const { return curl_; }

private:
    CURL* curl_;
};

void setError(std::string* errorText, const char* libcurlText, CURLcode code) {
    if (errorText == nullptr) return;
    *errorText = (libcurlText != nullptr && *libcurlText != '\0') ? libcurlText : curl_easy_strerror(code);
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

    CurlGlobal global;
    if (!global.ok()) {
        if (errorText) *errorText = "Cannot initialize libcurl";
        return false;
    }
    EasyHandle handle;
    CURL* curl = handle.get();
    if (curl == nullptr) return false;

    if (curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer) != CURLE_OK) {
        if (errorText) *errorText = "Cannot establish errorBuffer";
        return false;
    }

    // The transfer is bounded in time, redirects and size, and speaks http and https only, so a
    // URL given to the command cannot read local files or speak any other protocol.
    CURLcode code = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK) code = curl_easy_setopt(curl, option, value);
    };
    set(CURLOPT_URL, url);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_WRITEFUNCTION, &VTNetUtils::writeData);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&buffer));
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    set(CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
    // No signals from libcurl inside the host process; name lookups run on libcurl's resolver thread.
    set(CURLOPT_NOSIGNAL, 1L);
    if (code != CURLE_OK) {
        setError(errorText, errorBuffer, code);
        return false;
    }

    code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        setError(errorText, errorBuffer, code);
        buffer.clear();
        return false;
    }
    text = buffer;
    return true;
}
