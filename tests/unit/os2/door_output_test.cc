// The os2 door's text output: pipe codes, colours without ANSI, the cursor clamp, the
// line clear. The exact bytes the caller receives and what the sysop's screen shows.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "door/ansilocal.h"
#include "door/doorstate.h"
#include "door/output.h"
#include "tests/support/door_fixture.h"

namespace {

const std::string E = "\x1b";
const std::string kRawOn = "|\x0E\x0F", kRawOff = "|\x0F\x0E";

class Os2Output : public DoorTest {
 protected:
  int Fg(int col, int row) { return ConsoleScreen().At(col, row).attr & 0x0F; }
  int Bg(int col, int row) { return ConsoleScreen().At(col, row).attr >> 4; }
  // A clean screen and grey on black, for the next case of a table.
  void Fresh() {
    ConsoleResetForTest();
    LocalAnsiReset();
    ConsoleSetFg(7);
    ConsoleSetBg(0);
    Door.CurrentFg = 7;
    Door.CurrentBg = 0;
    link->TakeSent();
  }
};

TEST_F(Os2Output, PipeCodesAsTheOs2WriterReadsThem) {
  struct Case {
    const char* name;
    std::string text;
    std::string sent;   // to an ANSI caller
    std::string shown;  // row 1 of the local screen
  } cases[] = {
      {"colour then text", "|12Hi", E + "[1;31mHi", "Hi"},
      {"|00 resets to grey on black", "|17|00x", E + "[44m" + E + "[40m" + E + "[0;37mx", "x"},
      {"|32 and up are text", "|45|99", "|45|99", "|45|99"},
      {"small cr breaks the line", "a|crb", "a\r\nb", "a"},
      {"capital CR is text", "a|CRb", "a|CRb", "a|CRb"},
      {"raw run shows codes as text", kRawOn + "|12" + kRawOff + "|12x", "|12" + E + "[1;31mx", "|12x"},
      {"small cr inside raw is text", kRawOn + "a|crb", "a|crb", "a|crb"},
      {"bar near the end is a bar", "ab|1", "ab|1", "ab|1"},
      {"|24 to |31 change nothing", "|25y", "y", "y"},
  };
  for (const Case& c : cases) {
    Fresh();
    GoRemote();
    DoorWritePipe(c.text);
    EXPECT_EQ(link->TakeSent(), c.sent) << c.name;
    EXPECT_EQ(Row(1).substr(0, c.shown.size()), c.shown) << c.name;
  }
}

TEST_F(Os2Output, RunsOfPlainTextGoOutInOneSendEach) {
  GoRemote();
  link->sends = 0;
  DoorWritePipe("|12Hello there|14again");
  EXPECT_EQ(link->sends, 4);  // colour, run, colour, run
}

TEST_F(Os2Output, LocalColoursChangeWithoutAnsi) {
  GoRemote(false);
  DoorWritePipe("|12Hello|16");
  EXPECT_EQ(link->TakeSent(), "Hello");
  EXPECT_EQ(Row(1).substr(0, 5), "Hello");
  EXPECT_EQ(Fg(1, 1), 12);
  EXPECT_EQ(Door.CurrentFg, 12);
}

TEST_F(Os2Output, SmallCrCountsForThePagePause) {
  GoRemote();
  Door.LineCount = 5;
  DoorWritePipe("a|crb");
  EXPECT_EQ(Door.LineCount, 6);
  EXPECT_EQ(Row(2).substr(0, 1), "b");
}

TEST_F(Os2Output, GotoXYKeepsOffTheStatusRow) {
  GoRemote();
  DoorGotoXY(1, 25);
  EXPECT_EQ(link->TakeSent(), E + "[24;1H");
  EXPECT_EQ(ConsoleScreen().ScreenCursorY(), 24);
  Door.StatusLineOn = false;
  ConsoleSetWindow(1, 1, 80, 25);
  DoorGotoXY(3, 25);
  EXPECT_EQ(link->TakeSent(), E + "[25;3H");
}

TEST_F(Os2Output, ClearEolWithAnsiClearsTheWholeLine) {
  GoRemote();
  DoorWrite("abcdef");
  link->TakeSent();
  DoorClearEol();
  EXPECT_EQ(link->TakeSent(), "\r" + E + "[K");
  EXPECT_EQ(Row(1).substr(0, 6), "      ");
  EXPECT_EQ(ConsoleCursorX(), 1);
}

TEST_F(Os2Output, ClearEolWithoutAnsiBacksUpOverTheColumn) {
  GoRemote(false);
  DoorWrite("abc");
  link->TakeSent();
  DoorClearEol();
  // The column counted before the call: 4 after three letters.
  std::string erase;
  for (int i = 0; i < 4; ++i) erase += "\b \b";
  EXPECT_EQ(link->TakeSent(), erase);
  EXPECT_EQ(Row(1).substr(0, 3), "   ");
}
}  // namespace
