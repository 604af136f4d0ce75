// Key input from both sides: ordering, the sysop's hot keys, extended keys, the
// things that end a wait (carrier loss, a hang-up signal, inactivity, the time limit)
// and the edited line input.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "platform/programend.h"
#include "platform/signals.h"
#include "tests/support/door_fixture.h"

namespace {

const std::string E = "\x1b";

LocalTime At(int hour, int minute, int second) { return LocalTime{1997, 12, 25, 4, hour, minute, second}; }

// The row of the local screen that holds `text`, or 0.
int RowWith(const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (ConsoleScreen().RowText(row).find(text) != std::string::npos) return row;
  return 0;
}

class DoorInput : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    Door.StatusLineOn = false;  // the status line has tests of its own
  }

  // Runs `body`, which must end the program; returns the exit code (or -1).
  template <typename F>
  int EndCode(F body) {
    try {
      body();
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    return -1;
  }

  // The clock reads these times in turn, then stays at the last.
  void ClockReads(std::vector<LocalTime> times) {
    SetClockSource([times, n = size_t{0}]() mutable { return times[std::min(n++, times.size() - 1)]; });
  }
};

TEST_F(DoorInput, RemoteByteBeatsALocalKeyOfTheSamePass) {
  GoRemote();
  link->Type("r");
  ConsoleInjectKeys("l");
  EXPECT_EQ(DoorReadKey(), 'r');
  EXPECT_TRUE(Door.RemoteKey);
  EXPECT_EQ(DoorReadKey(), 'l');
  EXPECT_FALSE(Door.RemoteKey);
}

TEST_F(DoorInput, LocalModeNeverTouchesTheLink) {
  GoLocal();
  link->carrier = false;
  link->Type("r");
  ConsoleInjectKeys("l");
  EXPECT_EQ(DoorReadKey(), 'l');
  EXPECT_TRUE(DoorKeyWaiting() == false);
  EXPECT_EQ(link->incoming.size(), 1u);
  EXPECT_EQ(link->sends, 0);
}

TEST_F(DoorInput, ExtendedKeyComesInTwoCalls) {
  GoLocal();
  ConsoleInjectKeys(std::string("\0\x3b", 2));  // F1
  EXPECT_EQ(DoorReadKey(), 0);
  EXPECT_TRUE(Door.KeyPending);
  EXPECT_EQ(DoorReadKey(), 59);
  EXPECT_FALSE(Door.KeyPending);
}

TEST_F(DoorInput, LoneZeroKeyIsAnOrdinaryKey) {
  GoLocal();
  ConsoleInjectKeys(std::string("\0", 1));
  EXPECT_EQ(DoorReadKey(), 0);
  EXPECT_FALSE(Door.KeyPending);
}

TEST_F(DoorInput, AltCOpensTheChatAndAltCAgainEndsIt) {
  GoRemote();
  const std::string altC("\0\x2e", 2);
  ConsoleInjectKeys(altC + "hi" + altC + "x");
  EXPECT_EQ(DoorReadKey(), 'x');  // neither press reaches the program
  EXPECT_FALSE(Door.InChat);
  EXPECT_FALSE(Door.EndChat);
  std::string sent = link->TakeSent();
  size_t open = sent.find("You are now in CHAT, ALT-C quits");
  size_t typed = sent.find("hi");
  size_t bye = sent.find("Chat with ya later..");
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(bye, std::string::npos);
  EXPECT_LT(open, typed);
  EXPECT_LT(typed, bye);
  EXPECT_NE(RowWith("Chat with ya later.."), 0);
}

TEST_F(DoorInput, ChatHookRunsInsteadOfTheBuiltInChat) {
  static int hookRuns;
  hookRuns = 0;
  GoLocal();
  Door.ChatHook = [] {
    ++hookRuns;
    EXPECT_TRUE(Door.InChat);
  };
  ConsoleInjectKeys(std::string("\0\x2e", 2) + "k");
  EXPECT_EQ(DoorReadKey(), 'k');
  EXPECT_EQ(hookRuns, 1);
  EXPECT_FALSE(Door.InChat);
}

TEST_F(DoorInput, CarrierLossEndsTheRunWithALocalMessageOnly) {
  GoRemote();
  link->carrier = false;
  link->Type("x");  // bytes still waiting do not keep a lost caller in
  EXPECT_EQ(EndCode([] { DoorReadKey(); }), 0);
  EXPECT_TRUE(Door.HungUp);
  EXPECT_NE(RowWith("User Hung up!  Returning to BBS!"), 0);
  EXPECT_EQ(link->sent, "");
}

TEST_F(DoorInput, CarrierLossIsNoticedWhilePollingForAKey) {
  GoRemote();
  link->carrier = false;
  EXPECT_EQ(EndCode([] { DoorKeyWaiting(); }), 0);
  EXPECT_TRUE(Door.HungUp);
  EXPECT_NE(RowWith("User Hung up!  Returning to BBS!"), 0);
}

TEST_F(DoorInput, AltHDropsTheCallerAndTheWaitEnds) {
  GoRemote();
  ConsoleInjectKeys(std::string("\0\x23", 2));
  EXPECT_EQ(EndCode([] { DoorReadKey(); }), 0);
  EXPECT_FALSE(link->dtr);
  EXPECT_TRUE(Door.HungUp);
  EXPECT_NE(RowWith("User Hung up!  Returning to BBS!"), 0);
}

TEST_F(DoorInput, AltHInLocalModeIsHarmless) {
  GoLocal();
  ConsoleInjectKeys(std::string("\0\x23", 2) + "k");
  EXPECT_EQ(DoorReadKey(), 'k');
  EXPECT_TRUE(link->dtr);
  EXPECT_FALSE(Door.HungUp);
}

TEST_F(DoorInput, HangupSignalInLocalModeEndsTheWait) {
  InstallSignalHandlers();
  GoLocal();
  raise(SIGHUP);
  EXPECT_EQ(EndCode([] { DoorReadKey(); }), 0);
  EXPECT_EQ(EndCode([] { DoorKeyWaiting(); }), 0);
  for (int signo : {SIGHUP, SIGTERM, SIGINT}) signal(signo, SIG_DFL);
}

TEST_F(DoorInput, InactivityLimitTable) {
  struct Case {
    LocalTime idleStart, now;
    bool ends;
  } cases[] = {
      {At(9, 0, 0), At(9, 4, 59), false},
      {At(9, 0, 0), At(9, 5, 0), true},
      {At(23, 58, 0), At(0, 2, 59), false},  // across midnight
      {At(23, 58, 0), At(0, 3, 0), true},
      {At(23, 59, 59), At(0, 0, 0), false},
  };
  GoRemote();
  for (const auto& c : cases) {
    clock = c.idleStart;
    ResetIdleTimer();
    clock = c.now;
    link->TakeSent();
    EXPECT_EQ(EndCode([] { CheckInactivity(); }), c.ends ? 0 : -1)
        << c.idleStart.hour << ":" << c.idleStart.minute << " -> " << c.now.hour << ":" << c.now.minute;
  }
}

TEST_F(DoorInput, IdleWaitBegunBeforeMidnightEndsFiveMinutesLater) {
  GoRemote();
  ClockReads({At(23, 58, 0), At(0, 2, 59), At(0, 3, 0)});
  EXPECT_EQ(EndCode([] { DoorReadKey(); }), 0);
  EXPECT_EQ(link->sent, "\r\n" + E + "[40m" + E + "[1;31mNo activity in " + E + "[1;36m5" + E +
                            "[1;31m minutes - quitting!\r\n");
  EXPECT_NE(RowWith("No activity in 5 minutes - quitting!"), 0);
}

TEST_F(DoorInput, KeyWaitingDoesNotRestartTheIdleTimer) {
  GoLocal();
  clock = At(10, 0, 0);
  ResetIdleTimer();
  ConsoleInjectKeys("k");
  clock = At(10, 4, 0);
  EXPECT_TRUE(DoorKeyWaiting());
  EXPECT_EQ(DoorReadKey(), 'k');  // a read restarts it at 10:04
  clock = At(10, 8, 59);
  EXPECT_FALSE(DoorKeyWaiting());
  clock = At(10, 9, 0);
  EXPECT_EQ(EndCode([] { DoorKeyWaiting(); }), 0);
}

TEST_F(DoorInput, IdleWaitKeepsTheStatusLineRunning) {
  // The caller's time is already used up; only a status line refresh from inside the
  // waiting loop can notice it (the clock stands still, so inactivity never ends it).
  GoRemote();
  Door.StatusLineOn = true;
  Door.TimeLeftMinutes = 10;
  Door.StartHour = 9;
  clock = At(9, 30, 0);
  EXPECT_EQ(EndCode([] { DoorReadKey(); }), 0);
  EXPECT_NE(link->sent.find("You ran out of time!\r\n\r\n"), std::string::npos);
}

// Code page 437 characters 128-255 (an accented letter a caller types into a hint)
// are text; control bytes and DEL are not.
TEST_F(DoorInput, TextKeyDropsControlBytes) {
  struct Case {
    std::string typed;
    uint8_t first;  // what the first DoorReadTextKey returns
  } cases[] = {
      {"\r\nA", 13},  {"\nA", 'A'},  {"\x01\x07\x0b\x1b\x1f" "A", 'A'},
      {"\x7f" "A", 'A'}, {"\x82" "A", 0x82}, {"\xff" "A", 0xff}, {"\x80" "A", 0x80},
      {"\bA", 8}, {"\tA", 9}, {" A", ' '}, {"~A", '~'},
      {std::string("\0A", 2), 0},
  };
  GoRemote();
  for (const auto& c : cases) {
    link->incoming.clear();
    link->Type(c.typed);
    EXPECT_EQ(DoorReadTextKey(), c.first) << "typed " << c.typed.size() << " bytes";
  }
}

TEST_F(DoorInput, TextKeyTakesAnExtendedKeysScanCodeWhenPrintable) {
  GoLocal();
  ConsoleInjectKeys(std::string("\0\x4b", 2) + std::string("\0\x0f", 2) + "z");  // left arrow, shift-tab
  EXPECT_EQ(DoorReadTextKey(), 0);
  EXPECT_EQ(DoorReadTextKey(), 75);
  EXPECT_EQ(DoorReadTextKey(), 0);
  EXPECT_EQ(DoorReadTextKey(), 'z');  // scan code 15 dropped
}

class DoorReadLineTest : public DoorInput {
 protected:
  int Fg(int col, int row) { return ConsoleScreen().At(col, row).attr & 0x0F; }
  int Bg(int col, int row) { return ConsoleScreen().At(col, row).attr >> 4; }
};

TEST_F(DoorReadLineTest, FieldBytesAndTheFinishedLine) {
  GoRemote();
  link->Type("abc\r");
  EXPECT_EQ(DoorReadLine(5, 3, 1), "abc");
  EXPECT_EQ(link->sent, E + "[0;36m" + E + "[44m" + "     " + "\b\b\b\b\b" + "abc" +  //
                            E + "[1;36m" + E + "[40m" + "\b\b\b" + "abc" + "  " +       //
                            E + "[0;37m" + "\r\n" + E + "[0;37m" + E + "[40m");
  EXPECT_EQ(Row(1).substr(0, 6), "abc   ");
  for (int col = 1; col <= 5; ++col) {
    EXPECT_EQ(Fg(col, 1), 11) << col;  // the other brightness of cyan
    EXPECT_EQ(Bg(col, 1), 0) << col;   // on the caller's background
  }
  EXPECT_EQ(ConsoleCursorX(), 1);
  EXPECT_EQ(ConsoleCursorY(), 2);
  EXPECT_EQ(Door.CurrentFg, 7);
  EXPECT_EQ(Door.CurrentBg, 0);
}

TEST_F(DoorReadLineTest, EditingRules) {
  struct Case {
    std::string typed;
    int maxLen;
    std::string result;
  } cases[] = {
      {"abcdefghijklmnopq\r", 15, "abcdefghijklmno"},        // 16th and later ignored
      {"abcdefghij\t\r", 15, "abcdefghij"},                  // TAB does not fit
      {"abcdefg\t\r", 15, "abcdefg        "},                 // TAB fits exactly
      {"\b\bab\bc\r", 10, "ac"},                              // BS on empty: nothing
      {"a\x01\nb\x1b" "c\r", 10, "abc"},                      // control keys dropped
      {"\r", 8, ""},
  };
  GoRemote();
  for (const auto& c : cases) {
    link->Type(c.typed);
    EXPECT_EQ(DoorReadLine(c.maxLen, 2, 0), c.result) << c.result;
  }
}

TEST_F(DoorReadLineTest, BackspaceOnAnEmptyFieldSendsNothing) {
  GoRemote();
  link->Type("\b\r");
  DoorReadLine(4, 7, 0);
  EXPECT_EQ(link->sent.find("\b \b"), std::string::npos);
}

TEST_F(DoorReadLineTest, FinishedColourIsTheOtherBrightness) {
  struct Case {
    int fg, done;
  } cases[] = {{0, 8}, {7, 15}, {8, 15}, {9, 1}, {15, 7}};
  GoRemote();
  for (const auto& c : cases) {
    ConsoleClear();
    link->Type("z\r");
    DoorReadLine(3, c.fg, 0);
    EXPECT_EQ(Fg(1, 1), c.done) << "field colour " << c.fg;
  }
}

TEST_F(DoorReadLineTest, LocalArrowKeyAddsTwoCharacters) {
  GoLocal();
  ConsoleInjectKeys(std::string("a\0\x4d" "b\r", 5));
  EXPECT_EQ(DoorReadLine(10, 7, 0), std::string("a\0Mb", 4));
}

TEST_F(DoorReadLineTest, FieldWiderThanTheScreenStillEnds) {
  // The blanks after the text stop at the field's width even though the wrapped
  // cursor never reaches the field's end column.
  GoRemote();
  link->Type("abc\r");
  EXPECT_EQ(DoorReadLine(100, 7, 0), "abc");
  EXPECT_EQ(Door.CurrentFg, 7);
}

}  // namespace
