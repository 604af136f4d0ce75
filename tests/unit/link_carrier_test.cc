// A real serial port's modem lines, through a fake line on a pty (there is no UART
// here): the door sees DCD drop while it waits for a key, and the port's settings come
// back at the end exactly as they were found.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "door/doorstate.h"
#include "door/input.h"
#include "door/serial/buffered_link.h"
#include "door/serial/channel.h"
#include "door/serial/modem_lines.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/programend.h"
#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {

// A modem line the test drives: DCD up until Drop(); DTR as the door last set it.
struct FakeLine {
  std::atomic<int> bits{TIOCM_CAR | TIOCM_DSR | TIOCM_CTS};
  void Drop() { bits &= ~TIOCM_CAR; }
};

class FakeModemLines : public serial::ModemLines {
 public:
  explicit FakeModemLines(FakeLine& line) : line_(line) {}
  bool Read(int, int& bits) override {
    bits = line_.bits;
    return true;
  }
  void Set(int, int bit, bool on) override {
    if (on) {
      line_.bits |= bit;
    } else {
      line_.bits &= ~bit;
    }
  }

 private:
  FakeLine& line_;
};

// A serial port with the fake line on the door's end of a pty.
std::unique_ptr<serial::BufferedLink> SerialLinkOn(int fd, FakeLine& line, bool keepFormat = false) {
  serial::LinkSettings settings;
  settings.channel.name = "fake serial port";
  settings.channel.keepLineFormat = keepFormat;
  settings.openChannel = [fd, &line](const serial::ChannelRequest& request) {
    return serial::OpenSerialChannel(fd, false, request, std::make_unique<FakeModemLines>(line));
  };
  return std::make_unique<serial::BufferedLink>(settings);
}

class LinkCarrierTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    pty = MakePty();
    SetSerialLink(SerialLinkOn(pty.door, line));
    ASSERT_TRUE(SerialOpen());
    GoRemote();
    // The real clock: a wait sleeps until its next real moment, as in a run.
    SetClockSource({});
    Door.StatusLineOn = false;
    Door.InactivityMinutes = 10;
  }
  void TearDown() override {
    SerialClose();
    SetSerialLink(nullptr);
    CloseFd(pty.door);
    CloseFd(pty.caller);
    DoorTest::TearDown();
  }

  // Drops DCD after a moment, from another thread, and says when.
  std::thread DropCarrierSoon(std::atomic<int64_t>& droppedAt) {
    return std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      droppedAt = MonotonicMs();
      line.Drop();
    });
  }

  DescriptorPair pty;
  FakeLine line;
};

// The caller's modem drops the carrier while the door waits for a key in the middle
// of a round; nothing arrives on the line and no minute turns: the visit still ends
// within a second.
TEST_F(LinkCarrierTest, ADroppedCarrierEndsTheKeyWaitWithinASecond) {
  ResetIdleTimer();
  std::atomic<int64_t> droppedAt{0};
  std::thread modem = DropCarrierSoon(droppedAt);
  bool ended = false;
  try {
    DoorReadKey();
  } catch (const ProgramEnd& end) {
    ended = true;
    EXPECT_EQ(end.code, 0);
  }
  int64_t took = MonotonicMs() - droppedAt;
  modem.join();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(Door.HungUp);
  EXPECT_LE(took, 1000) << "ms from the carrier's drop to the end of the visit";
}

TEST_F(LinkCarrierTest, AWaitWithoutADeadlineWakesWhenTheCarrierDrops) {
  std::atomic<int64_t> droppedAt{0};
  std::thread modem = DropCarrierSoon(droppedAt);
  EXPECT_TRUE(idle::WaitForInput(-1));
  int64_t took = MonotonicMs() - droppedAt;
  modem.join();
  EXPECT_FALSE(SerialCarrier());
  EXPECT_LE(took, 1000);
}

TEST_F(LinkCarrierTest, DroppingDtrDropsTheModemsDtrLine) {
  SerialDropDtr();
  EXPECT_EQ(line.bits & TIOCM_DTR, 0);
  SerialSetDtr(true);
  EXPECT_NE(line.bits & TIOCM_DTR, 0);
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// The port as a BBS might leave it (hang-up on close, odd flags and characters, its
// own rate), through a whole run of either flavour's link: the same bit for bit after.
TEST(LinkSerialModes, ThePortsModeComesBackBitForBit) {
  for (bool keepFormat : {false, true}) {
    DescriptorPair pty = MakePty();
    termios before{};
    ASSERT_EQ(tcgetattr(pty.door, &before), 0);
    before.c_cflag |= HUPCL | CSTOPB;
    before.c_iflag |= IXON | IXOFF | ICRNL;
    before.c_oflag |= OPOST | ONLCR;
    before.c_lflag |= ICANON | ECHO | ISIG;
    before.c_cc[VMIN] = 3;
    before.c_cc[VTIME] = 7;
    before.c_cc[VINTR] = 0x0b;
    cfsetispeed(&before, B2400);
    cfsetospeed(&before, B2400);
    ASSERT_EQ(tcsetattr(pty.door, TCSANOW, &before), 0);
    ASSERT_EQ(tcgetattr(pty.door, &before), 0);
    ASSERT_NE(before.c_cflag & HUPCL, 0u);

    FakeLine line;
    auto link = SerialLinkOn(pty.door, line, keepFormat);
    ASSERT_TRUE(link->Open());
    termios during{};
    tcgetattr(pty.door, &during);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(during.c_cflag & (HUPCL | CLOCAL), static_cast<tcflag_t>(CLOCAL));
    link->Send("farewell");
    link->Close();
    termios after{};
    ASSERT_EQ(tcgetattr(pty.door, &after), 0);
    EXPECT_TRUE(SameModes(before, after)) << "keepFormat " << keepFormat << ": cflag " << std::hex
                                          << before.c_cflag << " -> " << after.c_cflag;
    CloseFd(pty.door);
    CloseFd(pty.caller);
  }
}

}  // namespace
