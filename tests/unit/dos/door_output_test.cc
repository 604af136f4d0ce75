// Door output: the exact bytes the caller receives, and what the sysop's screen shows.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/output.h"
#include "tests/support/door_fixture.h"

namespace {

const std::string E = "\x1b";

class DoorOutput : public DoorTest {
 protected:
  int Fg(int col, int row) { return ConsoleScreen().At(col, row).attr & 0x0F; }
  int Bg(int col, int row) { return ConsoleScreen().At(col, row).attr >> 4; }
};

TEST_F(DoorOutput, ForegroundSequencesFollowTheBackground) {
  struct Case {
    int bg, fg;
    std::string sent;
  } cases[] = {
      {0, 14, E + "[1;33m"},       {0, 7, E + "[0;37m"},        {0, 0, E + "[0;30m"},
      {0, 8, E + "[1;30m"},        {0, 1, E + "[0;34m"},        {0, 12, E + "[1;31m"},
      {1, 4, E + "[0;31;44m"},     {1, 12, E + "[1;31m"},       {6, 3, E + "[0;36;43m"},
      {7, 15, E + "[1;37m"},       {4, 2, E + "[0;32;41m"},
  };
  for (const auto& c : cases) {
    GoRemote();
    Door.CurrentBg = static_cast<uint8_t>(c.bg);
    link->TakeSent();
    DoorSetColor(c.fg);
    EXPECT_EQ(link->TakeSent(), c.sent) << "fg " << c.fg << " on bg " << c.bg;
    EXPECT_EQ(Door.CurrentFg, c.fg);
    EXPECT_EQ(ConsoleAttr() & 0x0F, c.fg);
  }
}

TEST_F(DoorOutput, BackgroundSequences) {
  const char* digits = "04261537";  // black blue green cyan red magenta brown grey
  GoRemote();
  for (int bg = 0; bg < 8; ++bg) {
    DoorSetBackground(bg);
    EXPECT_EQ(link->TakeSent(), E + "[4" + digits[bg] + "m") << bg;
    EXPECT_EQ(Door.CurrentBg, bg);
    EXPECT_EQ(ConsoleAttr() >> 4, bg);
  }
}

TEST_F(DoorOutput, SetColorsBuildsTheForegroundWithTheOldBackground) {
  GoRemote();
  DoorSetColors(4, 1);  // background still black while red is sent
  EXPECT_EQ(link->TakeSent(), E + "[0;31m" + E + "[44m");
  DoorSetColors(2, 3);
  EXPECT_EQ(link->TakeSent(), E + "[0;32;44m" + E + "[46m");
}

TEST_F(DoorOutput, WithoutAnsiColoursAndCursorMovesDoNothing) {
  GoRemote(false);
  ConsoleGotoXY(3, 4);
  DoorSetColor(12);
  DoorSetBackground(3);
  DoorGotoXY(10, 10);
  EXPECT_EQ(link->sent, "");
  EXPECT_EQ(Door.CurrentFg, 7);
  EXPECT_EQ(Door.CurrentBg, 0);
  EXPECT_EQ(ConsoleCursorX(), 3);
  EXPECT_EQ(ConsoleCursorY(), 4);
}

TEST_F(DoorOutput, GotoXYSendsRowFirstAndSetsTheLineCount) {
  GoRemote();
  DoorGotoXY(5, 12);
  EXPECT_EQ(link->TakeSent(), E + "[12;5H");
  EXPECT_EQ(Door.LineCount, 12);
  EXPECT_EQ(ConsoleCursorX(), 5);
  EXPECT_EQ(ConsoleCursorY(), 12);
}

TEST_F(DoorOutput, LinesEndInCrLfAndAreCounted) {
  GoRemote();
  DoorWriteLn("Hi");
  DoorNewLine();
  EXPECT_EQ(link->TakeSent(), "Hi\r\n\r\n");
  EXPECT_EQ(Door.LineCount, 3);
  EXPECT_EQ(Row(1).substr(0, 3), "Hi ");
  EXPECT_EQ(ConsoleCursorY(), 3);
  EXPECT_EQ(ConsoleCursorX(), 1);
}

TEST_F(DoorOutput, ClearScreen) {
  GoRemote();
  DoorWrite("junk");
  link->TakeSent();
  Door.LineCount = 9;
  DoorClearScreen();
  EXPECT_EQ(link->TakeSent(), E + "[2J");
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Door.LineCount, 1);

  GoRemote(false);  // plain text: one empty line on both sides
  DoorWrite("abc");
  link->TakeSent();
  DoorClearScreen();
  EXPECT_EQ(link->TakeSent(), "\r\n");
  EXPECT_EQ(Row(1).substr(0, 3), "abc");
  EXPECT_EQ(ConsoleCursorY(), 2);
}

TEST_F(DoorOutput, ClearEolIsSentOnlyWithAnsiButAlwaysClearsLocally) {
  for (bool ansi : {true, false}) {
    GoRemote(ansi);
    ConsoleGotoXY(1, 1);
    ConsoleWrite("abcdef");
    ConsoleGotoXY(3, 1);
    link->TakeSent();
    DoorClearEol();
    EXPECT_EQ(link->TakeSent(), ansi ? E + "[K" : "");
    EXPECT_EQ(Row(1).substr(0, 7), "ab     ");
  }
}

TEST_F(DoorOutput, LocalModeSendsNothingAtAll) {
  GoLocal();
  DoorWritePipeLn("|12Hello|16 there|CR");
  DoorGotoXY(2, 2);
  DoorClearScreen();
  DoorClearEol();
  EXPECT_EQ(link->sends, 0);
}

struct PipeCase {
  std::string text;
  std::string sent;  // with ANSI on, starting light grey on black
  int fg, bg;        // the door's colours afterwards
};

class DoorOutputPipes : public DoorOutput, public ::testing::WithParamInterface<PipeCase> {};

TEST_P(DoorOutputPipes, SendsTextAndColourSequences) {
  const PipeCase& c = GetParam();
  GoRemote();
  DoorWritePipe(c.text);
  EXPECT_EQ(link->sent, c.sent);
  EXPECT_EQ(Door.CurrentFg, c.fg);
  EXPECT_EQ(Door.CurrentBg, c.bg);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DoorOutputPipes,
    ::testing::Values(PipeCase{"|12Hello", E + "[1;31mHello", 12, 0},
                      PipeCase{"|01|17x", E + "[0;34m" + E + "[44mx", 1, 1},
                      PipeCase{"|23|04y", E + "[47m" + E + "[0;31;47my", 4, 7},
                      PipeCase{"a|00b|24c|99d", "abcd", 7, 0},        // removed, no effect
                      PipeCase{"|Hello", "|Hello", 7, 0},             // not a code: shown
                      PipeCase{"end|", "end|", 7, 0},                 // a bar at the end
                      PipeCase{"a||12b", "a|" + E + "[1;31mb", 12, 0},  // double bar
                      PipeCase{"x|CRy", "x\r\ny", 7, 0},
                      PipeCase{"x|cry", "x|cry", 7, 0},               // lower case is text
                      PipeCase{"| 5z", E + "[0;35mz", 5, 0},          // blank-digit converts
                      PipeCase{"|+5z", E + "[0;35mz", 5, 0},
                      PipeCase{"|$Az", E + "[1;32mz", 10, 0},         // hex converts
                      PipeCase{"|-1z", "z", 7, 0},                    // -1: removed
                      PipeCase{"|5 z", "|5 z", 7, 0},                 // digit-blank does not
                      PipeCase{"tail|9", "tail" + E + "[1;34m", 9, 0},  // bar and one digit
                      PipeCase{"|", "|", 7, 0}));

TEST_F(DoorOutput, PipeCodesWithoutAnsiSendOnlyTheText) {
  GoRemote(false);
  DoorWritePipe("|12Hello|16");
  EXPECT_EQ(link->sent, "Hello");
  EXPECT_EQ(Row(1).substr(0, 6), "Hello ");
  EXPECT_EQ(Fg(1, 1), 7);
  EXPECT_EQ(Door.CurrentFg, 7);
}

TEST_F(DoorOutput, PipeColoursReachTheLocalScreen) {
  GoRemote();
  DoorWritePipe("|12R|17B");
  EXPECT_EQ(Fg(1, 1), 12);
  EXPECT_EQ(Bg(1, 1), 0);
  EXPECT_EQ(Fg(2, 1), 12);
  EXPECT_EQ(Bg(2, 1), 1);
}

TEST_F(DoorOutput, EachPlainCharacterIsItsOwnSend) {
  GoRemote();
  DoorWritePipe("abc");
  EXPECT_EQ(link->sends, 3);
}

TEST_F(DoorOutput, PagePauseAfterTheTwentyThirdLine) {
  GoRemote();
  Door.PagePause = true;
  DoorSetColors(10, 1);
  link->TakeSent();
  link->Type("\n");  // a LF from the caller does not end the pause
  link->Type("x");
  for (int i = 1; i <= 22; ++i) DoorWriteLn("line");
  EXPECT_EQ(link->TakeSent().find("Paused"), std::string::npos);
  EXPECT_EQ(link->incoming.size(), 2u);

  DoorWriteLn("line 23");
  std::string sent = link->TakeSent();
  EXPECT_NE(sent.find(E + "[1;34m>> " + E + "[1;37mPaused Hit a Key " + E + "[1;34m<<"), std::string::npos);
  EXPECT_TRUE(link->incoming.empty());  // both keys read
  std::string tail = std::string(23, '\b') + E + "[K" + E + "[1;32m" + E + "[44m";
  ASSERT_GE(sent.size(), tail.size());
  EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
  EXPECT_EQ(Door.CurrentFg, 10);
  EXPECT_EQ(Door.CurrentBg, 1);
  EXPECT_EQ(Door.LineCount, 1);
}

TEST_F(DoorOutput, WithoutPagePauseTheCounterStillWraps) {
  GoRemote();
  for (int i = 1; i <= 23; ++i) DoorWriteLn("x");
  EXPECT_EQ(Door.LineCount, 1);
  EXPECT_EQ(link->sent.find("Paused"), std::string::npos);
}

}  // namespace
