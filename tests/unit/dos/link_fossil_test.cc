// The DOS door's FOSSIL layer on Linux: which channel a COM port is, the line rates,
// and the exit handler that leaves the caller's terminal and the line in order.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/linkconfig.h"
#include "door/serial/fossil.h"
#include "door/serial/fossil_rates.h"
#include "door/serial/serial_line_mode.h"
#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
 public:
  void Set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = getenv(name.c_str());
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    Put(name, value);
  }
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Put(it->first, it->second);
  }

 private:
  static void Put(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class LinkFossilTest : public DoorTest {
 protected:
  void TearDown() override {
    SerialClose();
    SetSerialLink(nullptr);
    DoorTest::TearDown();
  }
  // The door's link as start-up makes it, on a raw socket whose far end the test holds.
  int OpenOnSocket() {
    DescriptorPair ends = MakeSocketPair();
    env.Set("BROGH_LINK", FdName(ends.door, true));
    SetSerialLink(MakeFossilLink());
    EXPECT_TRUE(SerialOpen());
    Door.LocalOnly = false;
    return ends.caller;
  }

  EnvGuard env;
};

TEST_F(LinkFossilTest, TheExitHandlerResetsAConnectedCallersColoursAfterTheQueuedOutput) {
  int caller = OpenOnSocket();
  SerialSend("bye");
  ConsoleSetFg(12);
  ConsoleSetBg(1);
  DoorExit();
  Received got = ReadCaller(caller, 7);
  EXPECT_EQ(got.bytes, "bye\x1b[0m");
  EXPECT_TRUE(got.closed);  // the port was released
  EXPECT_EQ(ConsoleAttr(), 7);
  CloseFd(caller);
}

TEST_F(LinkFossilTest, TheExitHandlerThrowsTheQueueAwayWhenTheCallerIsGone) {
  int caller = OpenOnSocket();
  SerialSend("never seen");
  shutdown(caller, SHUT_WR);  // the caller hangs up
  DoorExit();
  Received got = ReadCaller(caller);
  EXPECT_EQ(got.bytes, "");
  EXPECT_TRUE(got.closed);
  CloseFd(caller);
}

TEST_F(LinkFossilTest, TheExitHandlerFollowsTheCarrier) {
  struct Case {
    bool local, carrier;
    std::string sent;
    int flushes, purges, closes;
  };
  const std::vector<Case> cases = {
      {false, true, "\x1b[0m", 1, 0, 1},
      {false, false, "", 0, 1, 1},
      {true, true, "", 0, 0, 0},  // local mode: no serial operation at all
  };
  for (const auto& c : cases) {
    auto owned = std::make_unique<MemoryLink>();
    MemoryLink* memory = owned.get();
    SetSerialLink(std::move(owned));
    memory->carrier = c.carrier;
    Door.LocalOnly = c.local;
    DoorExit();
    EXPECT_EQ(memory->sent, c.sent) << c.local << c.carrier;
    EXPECT_EQ(memory->flushes, c.flushes) << c.local << c.carrier;
    EXPECT_EQ(memory->purges, c.purges) << c.local << c.carrier;
    EXPECT_EQ(memory->closes, c.closes) << c.local << c.carrier;
  }
}

TEST_F(LinkFossilTest, TheExitHandlerDoesNoHarmAfterAFailedOpen) {
  env.Set("BROGH_LINK", "/nonexistent/ttyS7");
  SetSerialLink(MakeFossilLink());
  EXPECT_FALSE(SerialOpen());
  Door.LocalOnly = false;
  DoorExit();
  EXPECT_FALSE(SerialCarrier());
}

TEST_F(LinkFossilTest, TheComPortNamesTheChannel) {
  DescriptorPair com2 = MakeSocketPair();
  env.Set("BROGH_LINK", std::nullopt);
  env.Set("BROGH_COM2", FdName(com2.door, true));
  Door.ComPort = 1;  // FOSSIL numbering: COM2
  Door.BitRate = 2400;
  EXPECT_FALSE(CallerLinkOverridden());
  SetSerialLink(MakeFossilLink());
  ASSERT_TRUE(SerialOpen());
  SerialSend("on COM2");
  SerialFlush();
  EXPECT_EQ(ReadCaller(com2.caller, 7).bytes, "on COM2");
  CloseFd(com2.caller);
}

TEST_F(LinkFossilTest, BrohLinkOverridesThePort) {
  env.Set("BROGH_COM1", "/nonexistent/ttyS0");
  int caller = OpenOnSocket();
  EXPECT_TRUE(CallerLinkOverridden());
  SerialSend("over the BBS's channel");
  SerialFlush();
  EXPECT_EQ(ReadCaller(caller, 22).bytes, "over the BBS's channel");
  CloseFd(caller);
}

// A remote drop file whose COM port has no BROGH_COMn: the caller is on standard
// input and output; no serial device is ever opened on a guess.
TEST_F(LinkFossilTest, AComPortWithoutASettingIsStandardInputAndOutput) {
  DescriptorPair stdio = MakeSocketPair();
  StdioSwap swap(stdio.door, stdio.door);
  env.Set("BROGH_LINK", std::nullopt);
  env.Set("BROGH_COM1", std::nullopt);
  Door.ComPort = 0;  // COM1
  SetSerialLink(MakeFossilLink());
  ASSERT_TRUE(SerialOpen());
  SerialSend("on stdio");
  SerialFlush();
  EXPECT_EQ(ReadCaller(stdio.caller, 8).bytes, "on stdio");
  SerialClose();
  CloseFd(stdio.caller);
}

TEST(LinkFossilRates, DosRateTable) {
  const std::vector<std::pair<uint16_t, speed_t>> cases = {
      {300, B300},     {600, B600},     {1200, B1200},   {2400, B2400},   {4800, B4800},
      {9600, B9600},   {19200, B19200}, {38400, B38400}, {0, B38400},     {14400, B38400},
      {28800, B38400}, {110, B38400},   {57600, B57600}, {49664, B115200}, {38401, B115200},
      {65535, B115200},
  };
  for (auto [rate, speed] : cases) EXPECT_EQ(serial::SpeedForBitRate(rate), speed) << rate;
}

// A pty stands in for the serial port (it has no modem lines, but keeps the line
// settings): the drop file's rate, 8N1 raw, modem lines left to the door; at the
// end the settings found come back, hang-up on close included.
TEST(LinkFossilRates, TheSerialLineIsSetUpAndRestored) {
  DescriptorPair pty = MakePty();
  termios before{};
  ASSERT_EQ(tcgetattr(pty.door, &before), 0);
  before.c_cflag |= HUPCL | PARENB | CSTOPB;
  cfsetospeed(&before, B9600);
  cfsetispeed(&before, B9600);
  ASSERT_EQ(tcsetattr(pty.door, TCSANOW, &before), 0);
  tcgetattr(pty.door, &before);

  for (uint16_t rate : {2400, 57600, 49664}) {
    serial::SerialLineMode line;
    ASSERT_TRUE(line.Enter(pty.door, serial::SpeedForBitRate(rate)));
    termios during{};
    tcgetattr(pty.door, &during);
    EXPECT_EQ(cfgetospeed(&during), serial::SpeedForBitRate(rate)) << rate;
    EXPECT_EQ(during.c_cflag & (CSIZE | PARENB | CSTOPB | HUPCL | CLOCAL),
              static_cast<tcflag_t>(CS8 | CLOCAL))
        << rate;
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << rate;
    line.Leave();
    termios after{};
    tcgetattr(pty.door, &after);
    EXPECT_EQ(cfgetospeed(&after), B9600) << rate;
    EXPECT_EQ(after.c_lflag, before.c_lflag) << rate;
    EXPECT_EQ(after.c_cflag, before.c_cflag) << rate;
    tcsetattr(pty.door, TCSANOW, &before);
  }
  serial::SerialLineMode keep;
  ASSERT_TRUE(keep.Enter(pty.door, B0));  // a handed-over port keeps its rate
  termios kept{};
  tcgetattr(pty.door, &kept);
  EXPECT_EQ(cfgetospeed(&kept), B9600);
  keep.Leave();
  // The os2 door's port: raw 8 bits, but the parity, stop bits and XON/XOFF the BBS set.
  before.c_iflag |= IXON | IXOFF;
  ASSERT_EQ(tcsetattr(pty.door, TCSANOW, &before), 0);
  serial::SerialLineMode asFound;
  ASSERT_TRUE(asFound.Enter(pty.door, B0, true));
  tcgetattr(pty.door, &kept);
  // (A pty takes no parity, so the stop bits stand for the format here.)
  EXPECT_EQ(kept.c_cflag & (CSIZE | CSTOPB), static_cast<tcflag_t>(CS8 | CSTOPB));
  EXPECT_EQ(kept.c_iflag & (IXON | IXOFF | ICRNL), static_cast<tcflag_t>(IXON | IXOFF));
  EXPECT_EQ(kept.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(cfgetospeed(&kept), B9600);
  asFound.Leave();
  CloseFd(pty.door);
  CloseFd(pty.caller);
}

}  // namespace
