// The telnet layer of a socket link, seen from a telnet client on the other end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {
using namespace std::string_literals;

class LinkTelnetTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    ends = MakeSocketPair();
  }
  void TearDown() override {
    if (link) link->Close();
    CloseFd(ends.caller);
    DoorTest::TearDown();
  }
  // Opens the link as the door does and takes its opening negotiation off the wire.
  void OpenTelnet() {
    link = MakeLink(FdName(ends.door));
    ASSERT_TRUE(link->Open());
    link->Flush();
    ASSERT_EQ(ReadCaller(ends.caller, kTelnetOpening.size()).bytes, kTelnetOpening);
  }
  // What the door reads after the caller sent `parts`, one write each.
  std::string DoorReads(const std::vector<std::string>& parts, size_t expected) {
    std::string got;
    for (const auto& part : parts) {
      WriteAll(ends.caller, part);
      while (link->CharReady()) got += static_cast<char>(link->ReadChar());
    }
    return got + ReadFromLink(*link, expected - std::min(expected, got.size()));
  }

  DescriptorPair ends;
  std::unique_ptr<serial::BufferedLink> link;
};

struct InputCase {
  std::vector<std::string> parts;  // the caller's writes
  std::string doorReads;
};

TEST_F(LinkTelnetTest, CommandsAreTakenOutOfTheCallersInput) {
  const std::vector<InputCase> cases = {
      {{"A\xff\xf1" "B"}, "AB"},                                  // IAC NOP
      {{"\xff\xff"}, "\xff"},                                     // IAC IAC is a data byte 255
      {{"x\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0y"s}, "xy"},        // NAWS sub-negotiation
      {{"\xff\xfd\x01go"}, "go"},                                 // DO ECHO, the answer to our offer
      {{"\xff\xfb\x18ok"}, "ok"},                                 // WILL TTYPE, refused
      {{"a\xff", "\xf1z"}, "az"},                                 // a command split between reads
      {{"\xff\xfa\x1f\x00"s, "\x50\x00\x18\xff"s, "\xf0q"}, "q"},  // a split sub-negotiation
  };
  OpenTelnet();
  for (const auto& c : cases) {
    EXPECT_EQ(DoorReads(c.parts, c.doorReads.size()), c.doorReads) << c.parts[0];
    EXPECT_FALSE(link->CharReady()) << c.parts[0];
  }
}

TEST_F(LinkTelnetTest, EnterArrivesAsALoneCr) {
  const std::vector<InputCase> cases = {
      {{"a\r\0b"s}, "a\rb"},      // CR NUL
      {{"a\r\nb"}, "a\rb"},       // CR LF
      {{"a\r", "\nb"}, "a\rb"},   // CR LF split between reads
      {{"a\r", "\0b"s}, "a\rb"},  // CR NUL split between reads
      {{"\r\r\n"}, "\r\r"},
      {{"a\nb"}, "a\nb"},         // a LF of its own stays
      {{"\0x"s}, "\0x"s},         // so does a NUL of its own
      {{"\r\xff\xf1\n"}, "\r"},   // a command between CR and LF does not part them
  };
  OpenTelnet();
  for (const auto& c : cases) {
    EXPECT_EQ(DoorReads(c.parts, c.doorReads.size()), c.doorReads) << c.parts[0];
    EXPECT_FALSE(link->CharReady()) << c.parts[0];
  }
}

TEST_F(LinkTelnetTest, OptionsTheDoorDoesNotKnowAreRefused) {
  OpenTelnet();
  WriteAll(ends.caller, "\xff\xfb\x1f\xff\xfd\x18");  // WILL NAWS, DO TTYPE
  EXPECT_FALSE(link->CharReady());
  link->Flush();
  EXPECT_EQ(ReadCaller(ends.caller, 6).bytes, "\xff\xfe\x1f\xff\xfc\x18");  // DONT NAWS, WONT TTYPE
}

TEST_F(LinkTelnetTest, AnIacSentIsDoubled) {
  OpenTelnet();
  link->Send("a\xff" "b\xff\xff");
  link->Flush();
  EXPECT_EQ(ReadCaller(ends.caller, 7).bytes, "a\xff\xff" "b\xff\xff\xff\xff");
}

TEST_F(LinkTelnetTest, AnswersToNegotiationKeepTheirPlaceBetweenTheDoorsOutput) {
  OpenTelnet();
  link->Send("one");
  WriteAll(ends.caller, "\xff\xfb\x1f");  // WILL NAWS arrives while "one" is queued
  EXPECT_FALSE(link->CharReady());
  link->Send("two");
  link->Flush();
  EXPECT_EQ(ReadCaller(ends.caller, 9).bytes, "one\xff\xfe\x1ftwo");
}

// "fd:N:raw": a socket whose bytes are the caller's own, without telnet.
TEST_F(LinkTelnetTest, ARawSocketPassesEveryByteButTheNulAfterCr) {
  link = MakeLink(FdName(ends.door, true));
  ASSERT_TRUE(link->Open());
  link->Send("\xff\r\n");
  link->Flush();
  EXPECT_EQ(ReadCaller(ends.caller, 3).bytes, "\xff\r\n");  // no negotiation, no doubling
  EXPECT_EQ(DoorReads({"\xff\xf1\r\n\r\0"s}, 5), "\xff\xf1\r\n\r");
}

}  // namespace
