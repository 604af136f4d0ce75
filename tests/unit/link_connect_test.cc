// "connect:HOST:PORT": the door connects to a BBS that listens for it and talks raw
// bytes on the connection.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {

class LinkConnectTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener_, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener_, 4), 0);
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  void TearDown() override {
    CloseFd(listener_);
    DoorTest::TearDown();
  }
  int Accept() {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return -1;
    return accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  }

  int listener_ = -1;
  int port_ = 0;
};

TEST_F(LinkConnectTest, TalksRawBytesBothWays) {
  for (std::string host : {"127.0.0.1", "localhost", "[127.0.0.1]"}) {
    auto bbsLink = MakeLink("connect:" + host + ":" + std::to_string(port_));
    ASSERT_TRUE(bbsLink->Open()) << host;
    int bbs = Accept();
    ASSERT_GE(bbs, 0) << host;
    bbsLink->Send(std::string("\xff\x01 hello", 8));  // 255 goes out as it is: no telnet
    bbsLink->Flush();
    EXPECT_EQ(ReadCaller(bbs, 8).bytes, std::string("\xff\x01 hello", 8)) << host;
    WriteAll(bbs, "k\xff");
    EXPECT_EQ(ReadFromLink(*bbsLink, 2), "k\xff") << host;
    EXPECT_TRUE(bbsLink->Carrier());
    CloseFd(bbs);  // the BBS ends the connection
    pollfd p{bbsLink->WaitFd(), POLLIN, 0};
    poll(&p, 1, 5000);
    EXPECT_FALSE(bbsLink->CharReady());
    EXPECT_FALSE(bbsLink->Carrier()) << host;
    bbsLink->Close();
  }
}

TEST_F(LinkConnectTest, WhatCannotBeReachedFailsCleanly) {
  int closedPort = port_;
  CloseFd(listener_);  // nobody listens there any more
  for (const std::string& name : {std::string("connect:"), std::string("connect:127.0.0.1"),
                                  std::string("connect::23"), std::string("connect:127.0.0.1:"),
                                  "connect:127.0.0.1:" + std::to_string(closedPort)}) {
    auto bbsLink = MakeLink(name);
    EXPECT_FALSE(bbsLink->Open()) << name;
    EXPECT_FALSE(bbsLink->Carrier()) << name;
    bbsLink->Close();
  }
}

}  // namespace
