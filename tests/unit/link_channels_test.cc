// The link over each kind of channel a BBS hands the caller over on: a socket (with
// and without telnet), a pty by descriptor and by path, standard input and output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/idle.h"
#include "platform/signals.h"
#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {
using namespace std::string_literals;

enum class Kind { TelnetSocket, RawSocket, PtyByFd, PtyByPath, Stdio };

std::string KindName(const testing::TestParamInfo<Kind>& info) {
  switch (info.param) {
    case Kind::TelnetSocket: return "TelnetSocket";
    case Kind::RawSocket: return "RawSocket";
    case Kind::PtyByFd: return "PtyByFd";
    case Kind::PtyByPath: return "PtyByPath";
    case Kind::Stdio: return "Stdio";
  }
  return "?";
}

// One caller on one kind of channel: `toDoor` is where the caller writes, `fromDoor`
// where it reads, and Hangup is the caller going away.
class LinkChannelTest : public DoorTest, public testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    std::string path;
    switch (GetParam()) {
      case Kind::TelnetSocket:
      case Kind::RawSocket:
        sock_ = MakeSocketPair();
        toDoor_ = fromDoor_ = sock_.caller;
        name_ = FdName(sock_.door, GetParam() == Kind::RawSocket);
        break;
      case Kind::PtyByFd:
      case Kind::PtyByPath:
        pty_ = MakePty(&path);
        toDoor_ = fromDoor_ = pty_.caller;
        name_ = GetParam() == Kind::PtyByFd ? FdName(pty_.door) : path;
        break;
      case Kind::Stdio:
        in_ = MakePipe();
        out_ = MakePipe();
        toDoor_ = in_.caller;
        fromDoor_ = out_.door;  // the pipe's read end
        swap_ = std::make_unique<StdioSwap>(in_.door, out_.caller);
        CloseFd(in_.door);
        CloseFd(out_.caller);
        name_ = "stdio";
        break;
    }
    auto owned = MakeLink(name_, 200);
    link_ = owned.get();
    SetSerialLink(std::move(owned));
    ASSERT_TRUE(SerialOpen());
    sock_.door = -1;  // a socket link closes its descriptor itself
    if (GetParam() == Kind::TelnetSocket) {
      SerialFlush();
      ReadCaller(fromDoor_, kTelnetOpening.size());
    }
  }

  void TearDown() override {
    SerialClose();
    SetSerialLink(nullptr);
    swap_.reset();
    for (int* fd : {&sock_.door, &sock_.caller, &pty_.door, &pty_.caller, &in_.door, &in_.caller,
                    &out_.door, &out_.caller})
      CloseFd(*fd);
    DoorTest::TearDown();
  }

  void Hangup() {
    if (toDoor_ == fromDoor_) {
      bool pty = GetParam() == Kind::PtyByFd || GetParam() == Kind::PtyByPath;
      CloseFd(pty ? pty_.caller : sock_.caller);
    } else {
      CloseFd(in_.caller);
    }
    toDoor_ = fromDoor_ = -1;
  }

  std::string name_;
  serial::BufferedLink* link_ = nullptr;
  int toDoor_ = -1, fromDoor_ = -1;

 private:
  DescriptorPair sock_, pty_, in_, out_;
  std::unique_ptr<StdioSwap> swap_;
};

TEST_P(LinkChannelTest, ANulAfterCrIsDropped) {
  WriteAll(toDoor_, "a\r\0b\0\r\0"s);
  EXPECT_EQ(ReadFromLink(*link_, 5), "a\rb\0\r"s);
  EXPECT_FALSE(SerialCharReady());
}

TEST_P(LinkChannelTest, EveryByteValueTheDoorSendsArrivesInOrder) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  if (GetParam() == Kind::TelnetSocket) all.erase(255);  // IAC is doubled, tested apart
  SerialSend(all.substr(0, 100));
  SerialSend(all.substr(100));
  SerialFlush();
  EXPECT_EQ(ReadCaller(fromDoor_, all.size()).bytes, all);
}

TEST_P(LinkChannelTest, TheCarrierHoldsUntilTheCallerHangsUp) {
  EXPECT_TRUE(SerialCarrier());
  Hangup();
  EXPECT_FALSE(SerialCharReady());
  EXPECT_FALSE(SerialCarrier());
}

// A pty is left out: its hang-up throws away the input nobody read yet.
class LinkLastKeysTest : public LinkChannelTest {};

// The carrier is looked at before a queued key is taken: a caller who typed ahead
// and hung up is gone at once, and the keys are thrown away unplayed, also those the
// link had already taken in.
TEST_P(LinkLastKeysTest, KeysQueuedWhenTheCallerHangsUpAreThrownAway) {
  WriteAll(toDoor_, "QW");
  ASSERT_TRUE(SerialCharReady());
  WriteAll(toDoor_, std::string(32 * 1024, 'x'));  // more waiting in the line
  Hangup();
  EXPECT_FALSE(SerialCarrier());
  EXPECT_FALSE(SerialCharReady());
  EXPECT_EQ(SerialReadChar(), 0);
}

// After the end of the input the link's descriptor is no longer watched: a wait
// with nothing else to wake it for sleeps its full time instead of waking at once
// over and over.
TEST_P(LinkChannelTest, AWaitDoesNotWakeForADeadLine) {
  Hangup();
  EXPECT_FALSE(SerialCharReady());
  EXPECT_EQ(link_->WaitFd(), -1);
  EXPECT_FALSE(idle::WaitForInput(20));
}

// A look right after a wait may take the wait's word that nothing was there, once;
// the look after it, or any look later on, asks the line itself.
TEST_P(LinkChannelTest, AKeyRightAfterAQuietWaitIsFoundByTheNextLook) {
  EXPECT_FALSE(idle::WaitForInput(0));
  WriteAll(toDoor_, "k");
  SerialCharReady();  // may still go by the wait's word
  EXPECT_TRUE(SerialCharReady());
  EXPECT_EQ(SerialReadChar(), 'k');
}

TEST_P(LinkChannelTest, AHangUpRightAfterAQuietWaitIsFoundByTheNextLook) {
  EXPECT_FALSE(idle::WaitForInput(0));
  Hangup();
  SerialCarrier();
  EXPECT_FALSE(SerialCarrier());
}

TEST_P(LinkChannelTest, AWaitsWordIsNotTakenOnceItIsOld) {
  EXPECT_FALSE(idle::WaitForInput(0));
  WriteAll(toDoor_, "k");
  usleep(5000);
  EXPECT_TRUE(SerialCharReady());
}

TEST_P(LinkChannelTest, AWaitWakesForAHangUpWithInputStillQueued) {
  WriteAll(toDoor_, "QW");
  ASSERT_TRUE(SerialCharReady());
  Hangup();
  EXPECT_TRUE(idle::WaitForInput(2000));
  EXPECT_FALSE(SerialCarrier());
}

TEST_P(LinkChannelTest, DroppingDtrEndsTheConnection) {
  SerialSend("queued");
  SerialDropDtr();
  EXPECT_FALSE(SerialCarrier());
  SerialFlush();
  Received got = ReadCaller(fromDoor_);
  EXPECT_EQ(got.bytes.find("queued"), std::string::npos);
  if (GetParam() == Kind::TelnetSocket || GetParam() == Kind::RawSocket) {
    EXPECT_TRUE(got.closed);
  }
}

TEST_P(LinkChannelTest, AHangupSignalCountsAsLossOfCarrier) {
  struct sigaction saved[3];
  const int signals[3] = {SIGHUP, SIGTERM, SIGINT};
  for (int i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &saved[i]);
  InstallSignalHandlers();
  raise(SIGHUP);
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &saved[i], nullptr);
  EXPECT_TRUE(HangupSignalled());
  EXPECT_FALSE(SerialCarrier());
  ResetSignalFlags();
}

INSTANTIATE_TEST_SUITE_P(Link, LinkChannelTest,
                         testing::Values(Kind::TelnetSocket, Kind::RawSocket, Kind::PtyByFd,
                                         Kind::PtyByPath, Kind::Stdio),
                         KindName);
INSTANTIATE_TEST_SUITE_P(Link, LinkLastKeysTest,
                         testing::Values(Kind::TelnetSocket, Kind::RawSocket, Kind::Stdio),
                         KindName);

class LinkOpenTest : public DoorTest {};

TEST_F(LinkOpenTest, AChannelThatIsNotThereFailsCleanly) {
  WriteFile("plain.txt", "not a terminal");
  int closedFd = dup(0);
  close(closedFd);
  const std::vector<std::string> names = {
      "", FdName(closedFd), FdName(closedFd, true), "fd:", "fd:x", "fd:-1", "fd:3x",
      "/nonexistent/ttyS9", workDir + "/plain.txt", workDir,
  };
  for (const auto& name : names) {
    auto failed = MakeLink(name);
    EXPECT_FALSE(failed->Open()) << name;
    // The exit handler may still use a link that never opened: no harm done.
    EXPECT_FALSE(failed->Carrier()) << name;
    EXPECT_FALSE(failed->CharReady()) << name;
    failed->Send("x");
    failed->Flush();
    failed->Purge();
    failed->Close();
  }
}

TEST_F(LinkOpenTest, APtyIsRawForTheRunAndRestoredAtTheEnd) {
  std::string path;
  DescriptorPair pty = MakePty(&path);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.door, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);

  auto raw = MakeLink(path);
  ASSERT_TRUE(raw->Open());
  termios during{};
  tcgetattr(pty.door, &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));

  // No translation either way: CR stays CR, LF stays LF.
  WriteAll(pty.caller, "\r\n");
  EXPECT_EQ(ReadFromLink(*raw, 2), "\r\n");
  raw->Send("\n");
  raw->Flush();
  EXPECT_EQ(ReadCaller(pty.caller, 1).bytes, "\n");

  raw->Close();
  termios after{};
  tcgetattr(pty.door, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  CloseFd(pty.door);
  CloseFd(pty.caller);
}

// The BBS's descriptors keep their own flags: the door reads and writes its own
// nonblocking open of the same pty.
TEST_F(LinkOpenTest, AHandedOverDescriptorKeepsItsFlags) {
  DescriptorPair pty = MakePty();
  DescriptorPair sock = MakeSocketPair();
  for (int fd : {pty.door, sock.door}) {
    int flags = fcntl(fd, F_GETFL);
    auto handed = MakeLink(FdName(fd));
    ASSERT_TRUE(handed->Open());
    EXPECT_EQ(fcntl(fd, F_GETFL), flags);
    handed->Close();
  }
  for (int* fd : {&pty.door, &pty.caller, &sock.caller}) CloseFd(*fd);
}

}  // namespace
