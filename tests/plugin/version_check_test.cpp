// The version check against a small HTTP server on 127.0.0.1 run by the test: the number in the
// fetched body, redirects followed within bounds, one fetch never holding the last one's body,
// and every failure (closed port, a scheme other than http, an endless redirect, an over-long
// body) a failure status with nothing printed.
#include <gtest/gtest.h>

#include <maya/MArgList.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "net/KPCheckVersion.h"
#include "net/VTNetUtils.h"
#include "net/VTProgramInfo.h"
#include "shell_fixture.h"

namespace {

using host::MessageKind;
using host::ScopedMessageCapture;

const std::string kLibrary = std::string(KELPRA_BUILD_DIR) + "/plugins/KelpraPlugin.so";

std::string ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string redirect(const std::string& location) {
  return "HTTP/1.1 302 Found\r\nLocation: " + location +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// An HTTP server on 127.0.0.1 answering each path with a fixed raw response (404 for others).
// It serves one connection at a time and stops by itself after a while, so a faulty client can
// never keep the test waiting.
class TinyHttpServer {
 public:
  explicit TinyHttpServer(std::map<std::string, std::string> routes) : routes_(std::move(routes)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(fd_, 8) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
      return;
    }
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~TinyHttpServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int requests() const { return requests_; }

 private:
  void serve() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const int client = accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      answer(client);
      close(client);
    }
  }

  void answer(int client) {
    std::string request;
    char chunk[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192) {
      pollfd p{client, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) return;
      const ssize_t n = recv(client, chunk, sizeof chunk, 0);
      if (n <= 0) return;
      request.append(chunk, size_t(n));
    }
    ++requests_;
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    const auto route = routes_.find(path);
    const std::string response = route != routes_.end()
                                     ? route->second
                                     : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    // The client may hang up early (an aborted transfer): no SIGPIPE.
    for (size_t sent = 0; sent < response.size();) {
      const ssize_t n = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += size_t(n);
    }
  }

  std::map<std::string, std::string> routes_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// "7" padded with trailing whitespace to `size` bytes: the number parses whatever the length,
// so only the size decides whether the fetch succeeds.
std::string paddedSeven(size_t size) { return "7" + std::string(size - 1, '\n'); }

class VersionCheckTest : public kelpra_test::ShellFixture {
 protected:
  void SetUp() override {
    makeInstallDir("kelpra", true);
    ASSERT_TRUE(app.plugins().load(kLibrary));
  }
  void TearDown() override {
    app.plugins().unload("KelpraPlugin", true);
    unsetenv("KELPRA_VERSION_URL");
    ShellFixture::TearDown();
  }

  host::mel::ExecuteResult check(const std::string& url) {
    host::mel::ExecuteOptions o;
    o.reportErrors = false;
    return app.execute("KPCheckVersion -url \"" + url + "\"", o);
  }
};

TEST_F(VersionCheckTest, ReturnsTheNumberTheServerHolds) {
  TinyHttpServer server({{"/v.txt", ok("7\n")},
                         {"/moved", redirect("/v.txt")},
                         {"/twice", redirect("/moved")},
                         {"/thrice", redirect("/twice")},
                         {"/padded", ok("  42 \r\n")},
                         {"/atLimit", ok(paddedSeven(VTNetUtils::kMaxBodyBytes))},
                         {"/notFound", "HTTP/1.1 404 Not Found\r\nContent-Length: 1\r\n\r\n5"}});
  const struct {
    const char* path;
    int expected;
  } cases[] = {
      {"/v.txt", 7},    {"/moved", 7},  // a redirect is followed
      {"/twice", 7},                    // so is a short chain
      {"/thrice", 7},                   // up to the redirect limit
      {"/padded", 42},                  // leading blanks and a trailing line end are accepted
      {"/atLimit", 7},                  // a body of exactly the largest size is whole
      {"/notFound", 5},                 // an error page's body counts like any other
  };
  for (const auto& c : cases) {
    host::mel::ExecuteResult r = check(server.url(c.path));
    EXPECT_TRUE(r.ok) << c.path << ": " << r.error;
    EXPECT_EQ(r.value.asInt(), c.expected) << c.path;
  }
}

TEST_F(VersionCheckTest, EachFetchHoldsOnlyItsOwnBody) {
  TinyHttpServer server({{"/first", ok("12")}, {"/second", ok("3")}});
  EXPECT_EQ(check(server.url("/first")).value.asInt(), 12);
  EXPECT_EQ(check(server.url("/second")).value.asInt(), 3) << "not 123";
  EXPECT_EQ(check(server.url("/first")).value.asInt(), 12);
}

TEST_F(VersionCheckTest, AFailedFetchFailsAndPrintsNothing) {
  const std::filesystem::path localFile = installDir / "version.txt";
  std::ofstream(localFile) << "9\n";
  TinyHttpServer server({{"/loop", redirect("/loop")},
                         {"/toFile", redirect("file://" + localFile.string())},
                         {"/tooLong", ok(paddedSeven(VTNetUtils::kMaxBodyBytes + 1))},
                         {"/r1", redirect("/r2")},
                         {"/r2", redirect("/r3")},
                         {"/r3", redirect("/r4")},
                         {"/r4", redirect("/v.txt")},
                         {"/v.txt", ok("7")}});
  const std::string cases[] = {
      "http://127.0.0.1:1/v.txt",      // nothing listens there
      "file://" + localFile.string(),  // only http and https are fetched
      server.url("/toFile"),           // nor followed
      server.url("/loop"),             // a redirect loop ends at the redirect limit
      server.url("/r1"),               // so does a chain one redirect too long
      server.url("/tooLong"),          // a body past the limit is refused
      "not a url",
  };
  for (const std::string& url : cases) {
    ScopedMessageCapture capture;
    host::mel::ExecuteResult r = check(url);
    EXPECT_FALSE(r.ok) << url;
    EXPECT_TRUE(capture.messages().empty()) << url << ": " << capture.formatted();
  }
  EXPECT_EQ(server.requests(), 1 + 1 + 2 * (VTNetUtils::kMaxRedirects + 1))
      << "toFile, tooLong, the loop and the long chain";
  EXPECT_EQ(check(server.url("/v.txt")).value.asInt(), 7) << "a failure leaves nothing behind";
}

TEST_F(VersionCheckTest, WithoutUrlTheConfiguredServerIsAsked) {
  TinyHttpServer server({{"/versioninfo/kp3dv1cv_mac.txt", ok("8\n")}});
  setenv("KELPRA_VERSION_URL", server.url("/versioninfo/kp3dv1cv_mac.txt").c_str(), 1);
  EXPECT_EQ(run("KPCheckVersion").asInt(), 8);
  EXPECT_EQ(VTProgramInfo::checkLatestVersion(), 8);

  setenv("KELPRA_VERSION_URL", "http://127.0.0.1:1/versioninfo/kp3dv1cv_mac.txt", 1);
  EXPECT_EQ(VTProgramInfo::checkLatestVersion(), 0);
  KPCheckVersion command;
  EXPECT_EQ(command.doIt(MArgList()), MS::kFailure);
}

TEST(VersionFetch, ReportsWhyItFailedAndKeepsTheCallersText) {
  std::string text = "kept";
  std::string why;
  EXPECT_FALSE(VTNetUtils::getTextFromFileURL("http://127.0.0.1:1/", text, &why));
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(VTNetUtils::getTextFromFileURL("http://127.0.0.1:1/", text, nullptr));
}

TEST(VersionFetch, TheWriteCallbackRefusesWhatItCannotHold) {
  char data[4] = {'1', '2', '3', '4'};
  std::string text;
  EXPECT_EQ(VTNetUtils::writeData(data, 1, 4, nullptr), 0u);
  EXPECT_EQ(VTNetUtils::writeData(data, 2, 2, &text), 4u);
  EXPECT_EQ(text, "1234");
  // A size times count that wraps around must not pass the limit check.
  EXPECT_EQ(VTNetUtils::writeData(data, 2, SIZE_MAX / 2 + 2, &text), 0u);
  EXPECT_EQ(text, "1234");
}

}  // namespace
