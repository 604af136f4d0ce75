// A caller on a UTF-8 terminal (VT100 rules: clearing the screen does not home the
// cursor): with BROGH_CHARSET=utf8, or "auto" and the terminal's answer to the probe,
// the caller sees exactly what the sysop sees, and what the caller types in UTF-8 is
// stored in code page 437. An 8-bit terminal under "auto" keeps the bytes of old.
#include <gtest/gtest.h>

#include "tests/e2e/door_run.h"

namespace e2e {
namespace {

// Rows 1-24, the cell under the sysop's cursor (a spinner turning on each side's own
// clock) left out.
std::string CallerRows(const Channel& screen, Position skip) {
  std::string out;
  for (int row = 1; row <= 24; ++row) {
    out += row == skip.row ? screen.Text(1, row, skip.col - 1) + " " +
                                 screen.Text(skip.col + 1, row, 80 - skip.col)
                           : screen.ScreenRow(row);
    out += "\n";
  }
  return out;
}

class BroghCharset : public DoorRun, public ::testing::WithParamInterface<Flavour> {
 protected:
  void Start(const std::string& charset, VirtualScreen::Input callerInput) {
    ConfigFile config;
    config.dropType = "DOOR.SYS";
    if (GetParam().Os2()) config.line4 = "5";  // inactivity minutes
    dir.WriteConfig(config);
    dir.WriteWords({{"CAT", "A small pet"}});
    dir.Write("DOOR.SYS", DoorSysFile{}.Text());
    caller = std::make_unique<CallerPty>(callerInput);
    sysop = StartBrogh(GetParam(), {},
                       {{"BROGH_COM1", caller->SlavePath()}, {"BROGH_CHARSET", charset}});
  }

  // Both screens settle on the same rows 1-24.
  ::testing::AssertionResult SameScreens() {
    bool same = caller->WaitUntil([&] {
      sysop->Drain();
      Position spinner = sysop->CursorPos();
      return CallerRows(*caller, spinner) == CallerRows(*sysop, spinner);
    });
    if (same) return ::testing::AssertionSuccess();
    Position spinner = sysop->CursorPos();
    return ::testing::AssertionFailure() << "caller:\n"
                                         << CallerRows(*caller, spinner) << "sysop:\n"
                                         << CallerRows(*sysop, spinner);
  }

  std::unique_ptr<CallerPty> caller;
  std::unique_ptr<TerminalSession> sysop;
};

TEST_P(BroghCharset, Utf8CallerSeesTheSysopsScreenAndTypesInUtf8) {
  Start("utf8", VirtualScreen::Input::Utf8);
  ASSERT_TRUE(Shows(*caller, "Does your system support ANSI colour and graphics?"));
  caller->SendKeys(kEnter);
  ASSERT_TRUE(Shows(*caller, "To continue."));
  EXPECT_TRUE(SameScreens());  // the title picture: blocks and shades
  caller->SendKeys(kEnter);
  ASSERT_TRUE(Shows(*caller, "Make a selection"));
  EXPECT_TRUE(SameScreens());  // the menu in its frame
  EXPECT_TRUE(ShowsAt(*caller, 1, 2, 1, "▓"));

  caller->SendKeys("a");
  ASSERT_TRUE(Shows(*caller, "Enter a new word (Max 15 Character):"));
  caller->SendKeys("dog\r");
  ASSERT_TRUE(Shows(*caller, "Enter the hints (Max 50 Characters):"));
  caller->SendKeys("Café “au lait” ☺\r");  // a heart-like glyph has no key: dropped
  ASSERT_TRUE(Shows(*caller, "Save?"));
  EXPECT_TRUE(SameScreens());
  EXPECT_TRUE(caller->Contains("Café \"au lait\""));
  caller->SendKeys(kEnter);
  ASSERT_TRUE(Shows(*caller, "Make a selection"));
  caller->SendKeys("q");
  ASSERT_TRUE(Shows(*caller, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
  EXPECT_TRUE(caller->ModesRestored());

  std::vector<WordEntry> words = ParseWordFile(dir.Read("words.dat"));
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1], (WordEntry{"DOG", "Caf\x82 \"au lait\" "}));
}

TEST_P(BroghCharset, AutoFindsAUtf8Terminal) {
  Start("auto", VirtualScreen::Input::Utf8);
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*caller, *caller));
  EXPECT_TRUE(SameScreens());
  EXPECT_TRUE(ShowsAt(*caller, 1, 2, 1, "▓"));
  caller->SendKeys("q");
  ASSERT_TRUE(Shows(*caller, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
}

TEST_P(BroghCharset, AutoKeepsCodePage437ForAnEightBitTerminal) {
  Start("auto", VirtualScreen::Input::Cp437);
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*caller, *caller));
  EXPECT_TRUE(SameScreens());
  caller->Drain();
  EXPECT_NE(caller->Transcript().find('\xB2'), std::string::npos);  // ▓ as its PC byte
  EXPECT_EQ(caller->Transcript().find("▓"), std::string::npos);
  caller->SendKeys("q");
  ASSERT_TRUE(Shows(*caller, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Flavours, BroghCharset, ::testing::Values(kDos, kOs2), FlavourName);

}  // namespace
}  // namespace e2e
