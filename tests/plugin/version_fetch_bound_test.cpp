// The version fetch against a server on 127.0.0.1 that takes the connection and never answers:
// the fetch must give up by itself and report failure. ctest bounds this program's run time
// (tests/CMakeLists.txt), so a fetch that hangs fails the test instead of stalling the suite.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "net/VTNetUtils.h"

namespace {

TEST(VersionFetchBound, ASilentServerMakesTheFetchFailInsteadOfHanging) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The system completes the connection on the listening socket; nothing ever reads or sends.
  ASSERT_EQ(listen(fd, 4), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/v.txt";

  std::string text = "kept";
  std::string why;
  EXPECT_FALSE(VTNetUtils::getTextFromFileURL(url.c_str(), text, &why));
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(why.empty());
  close(fd);
}

}  // namespace
