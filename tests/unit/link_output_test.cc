// The link's transmit queue: bytes go out in order, in few big writes, and all of
// them before the door waits; a caller who stops reading cannot hold the door.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/idle.h"
#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {

// A raw SOCK_SEQPACKET socket: every write of the door arrives as one message, so
// the caller's reads count the door's writes.
class LinkOutputTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    ends = MakeSocketPair(SOCK_SEQPACKET);
    auto owned = MakeLink(FdName(ends.door, true), 200);
    link = owned.get();
    SetSerialLink(std::move(owned));
    ASSERT_TRUE(SerialOpen());
  }
  void TearDown() override {
    SerialClose();
    SetSerialLink(nullptr);
    CloseFd(ends.caller);
    DoorTest::TearDown();
  }

  static std::string Screenful() {
    std::string text;
    for (int i = 0; i < 300; ++i)
      text += "\x1b[1;3" + std::to_string(i % 8) + "mline " + std::to_string(i) + "\r\n";
    return text;
  }

  DescriptorPair ends;
  serial::BufferedLink* link = nullptr;
};

TEST_F(LinkOutputTest, AScreenOfSmallSendsGoesOutInOneWriteAtTheNextWait) {
  std::string screen = Screenful();
  for (size_t at = 0; at < screen.size(); at += 23) SerialSend(screen.substr(at, 23));
  EXPECT_EQ(ReadCaller(ends.caller).reads, 0);  // queued, not yet sent
  idle::WaitForInput(0);                        // every wait sends the queue first
  Received got = ReadCaller(ends.caller, screen.size());
  EXPECT_EQ(got.bytes, screen);
  EXPECT_EQ(got.reads, 1);
}

TEST_F(LinkOutputTest, EveryWayOfWaitingSendsTheQueueFirst) {
  const char* ways[] = {"WaitForInput", "Sleep", "Flush", "Close"};
  for (const char* way : ways) {
    SerialSend(way);
    std::string w = way;
    if (w == "WaitForInput") idle::WaitForInput(0);
    if (w == "Sleep") idle::Sleep(0);
    if (w == "Flush") SerialFlush();
    if (w == "Close") SerialClose();
    EXPECT_EQ(ReadCaller(ends.caller, w.size()).bytes, w) << way;
  }
}

TEST_F(LinkOutputTest, ALargeOutputKeepsItsOrderInFewWrites) {
  std::string big;
  for (int i = 0; big.size() < 600 * 1024; ++i) big += std::to_string(i) + ',';
  Received got;
  std::thread caller([&] {
    while (got.bytes.size() < big.size()) {
      Received part = ReadCaller(ends.caller, got.bytes.size() + 1);
      if (part.reads == 0) break;
      got.bytes += part.bytes;
      got.reads += part.reads;
    }
  });
  for (size_t at = 0; at < big.size(); at += 100) SerialSend(std::string_view(big).substr(at, 100));
  SerialFlush();
  caller.join();
  EXPECT_EQ(got.bytes, big);
  EXPECT_LE(got.reads, static_cast<int>(big.size() / serial::BufferedLink::kSendThreshold) + 2);
  EXPECT_TRUE(SerialCarrier());
}

TEST_F(LinkOutputTest, ACallerWhoStopsReadingCountsAsGone) {
  std::string flood(4 * 1024 * 1024, 'x');  // far more than the socket holds
  SerialSend(flood);                         // returns once the stall limit is reached
  EXPECT_FALSE(SerialCarrier());
  SerialSend("more");  // nothing is queued for a caller who is gone
  SerialFlush();
  EXPECT_EQ(link->WaitFd(), -1);
}

TEST_F(LinkOutputTest, PurgeThrowsTheQueueAway) {
  SerialSend("kept");
  SerialFlush();
  SerialSend("thrown away");
  SerialPurge();
  SerialSend("!");
  SerialClose();
  EXPECT_EQ(ReadCaller(ends.caller, 5).bytes, "kept!");
}

TEST_F(LinkOutputTest, WritingToACallerWhoLeftEndsTheCarrier) {
  CloseFd(ends.caller);
  SerialSend("anyone there?");
  SerialFlush();
  EXPECT_FALSE(SerialCarrier());
}

}  // namespace
