// A caller who stops reading: the door's waits go on (keys, the sysop, the clock), and
// leaving takes about a second at most, whatever is still queued; what the caller did
// not take by then is dropped.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <thread>

#include "door/serial/buffered_link.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {

enum class Side { Socket, Pty };

class LinkLeavingTest : public DoorTest, public testing::WithParamInterface<Side> {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    if (GetParam() == Side::Socket) {
      ends = MakeSocketPair();
      int small = 4096;
      setsockopt(ends.door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
      channel = FdName(ends.door, true);
    } else {
      ends = MakePty();
      channel = FdName(ends.door);
    }
    auto owned = MakeLink(channel);  // the programs' stall limit (30 s)
    link = owned.get();
    SetSerialLink(std::move(owned));
    ASSERT_TRUE(SerialOpen());
  }
  void TearDown() override {
    SerialClose();
    SetSerialLink(nullptr);
    CloseFd(ends.door);
    CloseFd(ends.caller);
    DoorTest::TearDown();
  }

  // More than the caller's side holds, never read: a pty holds some 64 KB, the socket
  // a few; the queue itself stays below the point where a send has to wait.
  static std::string Screens() { return std::string(200 * 1024, 'x'); }

  DescriptorPair ends;
  std::string channel;
  serial::BufferedLink* link = nullptr;
};

// The wait comes back with the caller still there and the rest still queued: it did
// not sit out the stall limit on the full line.
TEST_P(LinkLeavingTest, AWaitGoesOnWhileTheCallersSideIsFull) {
  SerialSend(Screens());
  idle::WaitForInput(0);
  idle::Sleep(0);
  EXPECT_TRUE(SerialCarrier());
  // The caller reads again: every byte arrives, in order.
  SerialSend("end");
  std::string expected = Screens() + "end";
  Received got;
  std::thread caller([&] { got = ReadCaller(ends.caller, expected.size()); });
  SerialFlush();
  caller.join();
  EXPECT_EQ(got.bytes.size(), expected.size());
  EXPECT_TRUE(got.bytes == expected);
}

TEST_P(LinkLeavingTest, LeavingTakesAboutASecondWhenTheCallerReadsNothing) {
  SerialSend(Screens());
  idle::WaitForInput(0);
  SerialSend("farewell");
  int64_t start = MonotonicMs();
  SerialClose();
  EXPECT_LE(MonotonicMs() - start, 1500);
}

INSTANTIATE_TEST_SUITE_P(Link, LinkLeavingTest, testing::Values(Side::Socket, Side::Pty),
                         [](const testing::TestParamInfo<Side>& p) {
                           return p.param == Side::Socket ? "Socket" : "Pty";
                         });

}  // namespace
