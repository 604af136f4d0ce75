// A key wait begins with the answer to the last key: it goes to the caller at once,
// and the sysop's screen is redrawn by the wait that follows, not before the answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/output.h"
#include "platform/idle.h"
#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {

class AnswerFirstTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    ends_ = MakeSocketPair(SOCK_SEQPACKET);
    SetSerialLink(MakeLink(FdName(ends_.door, true), 200));
    ASSERT_TRUE(SerialOpen());
    GoRemote();
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&sysop_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(sysop_, F_SETFL, fcntl(sysop_, F_GETFL) | O_NONBLOCK);
    ConsoleStart(ConsoleOptions{ttyname(slave_), false});
    SysopScreen();  // the first full drawing
  }
  void TearDown() override {
    ConsoleStop();
    ConsoleResetForTest();
    SerialClose();
    CloseFd(ends_.caller);
    close(sysop_);
    close(slave_);
    DoorTest::TearDown();
  }

  // What reached the sysop's terminal since the last look (the pty hands it over a
  // moment after the write: the guard waits for it).
  std::string SysopScreen(int guardMs = 200) {
    std::string all;
    char buf[8192];
    for (int waited = 0; waited <= guardMs; waited += 10) {
      ssize_t n;
      while ((n = read(sysop_, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
      if (!all.empty()) break;
      usleep(10000);
    }
    return all;
  }

  DescriptorPair ends_;
  int sysop_ = -1, slave_ = -1;
};

TEST_F(AnswerFirstTest, TheCallerHasTheEchoBeforeTheSysopsScreenIsRedrawn) {
  Door.AnswerDue = true;  // a key was read
  DoorWrite("e");
  SendAnswerFirst();
  EXPECT_EQ(ReadCaller(ends_.caller, 1).bytes, "e");
  EXPECT_EQ(SysopScreen(50), "");  // not yet: the door stepped aside for the caller
  idle::WaitForInput(0);
  EXPECT_NE(SysopScreen().find('e'), std::string::npos);
}

TEST_F(AnswerFirstTest, WithNothingToAnswerTheWaitGoesOnAsBefore) {
  SendAnswerFirst();
  EXPECT_EQ(ReadCaller(ends_.caller).reads, 0);
  ConsoleWrite("x");
  idle::WaitForInput(0);
  EXPECT_NE(SysopScreen().find('x'), std::string::npos);
}

}  // namespace
