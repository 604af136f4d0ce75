// A caller on a UTF-8 terminal (VT100 rules: clearing the screen does not home the
// cursor): with BROGH_CHARSET=utf8, or "auto" and the terminal's answer to the probe,
// the caller sees exactly what the sysop sees, and what the caller types in UTF-8 is
// stored in code page 437. An 8-bit terminal under "auto" keeps the bytes of old.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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
  // An empty charset leaves BROGH_CHARSET unset.
  void Start(const std::string& charset, VirtualScreen::Input callerInput,
             ConfigFile config = ConfigFile{}) {
    config.dropType = "DOOR.SYS";
    if (GetParam().Os2()) config.line4 = "5";  // inactivity minutes
    dir.WriteConfig(config);
    dir.WriteWords({{"CAT", "A small pet"}});
    dir.Write("DOOR.SYS", DoorSysFile{}.Text());
    if (!caller) caller = std::make_unique<CallerPty>(callerInput);
    Env env = {{"BROGH_COM1", caller->SlavePath()}};
    if (!charset.empty()) env.emplace_back("BROGH_CHARSET", charset);
    sysop = StartBrogh(GetParam(), {}, env);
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

// The door sends code page 437 and a BBS translates it for a caller on an xterm-like
// terminal, which does not home the cursor on a clear: the BBS's own menu left the
// cursor low on the screen, yet the title, the menu and a round stand where they stand
// on the sysop's screen and on an ANSI-BBS terminal.
TEST_P(BroghCharset, ScreensStandInPlaceOnATerminalThatDoesNotHomeOnClear) {
  caller = std::make_unique<CallerPty>(VirtualScreen::Input::Cp437OnXterm);
  {
    int bbs = open(caller->SlavePath().c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(bbs, 0);
    std::string menu = "\x1b[2J\x1b[H\x1b[20;30HThe BBS's door menu> ";
    ASSERT_EQ(write(bbs, menu.data(), menu.size()), static_cast<ssize_t>(menu.size()));
    close(bbs);
  }
  ASSERT_TRUE(Shows(*caller, "The BBS's door menu>"));
  ASSERT_EQ(caller->CursorPos(), (Position{51, 20}));
  Start("", VirtualScreen::Input::Cp437OnXterm);

  ASSERT_TRUE(Shows(*caller, "Does your system support ANSI colour and graphics?"));
  caller->SendKeys(kEnter);
  ASSERT_TRUE(Shows(*caller, "To continue."));
  EXPECT_TRUE(ShowsAt(*caller, 11, 2, 9, " Hangman "));
  EXPECT_TRUE(ShowsAt(*caller, 1, 23, 3, "▀▀▀"));
  EXPECT_TRUE(ShowsAt(*caller, 28, 24, 26, "Press <ENTER> To continue."));
  EXPECT_TRUE(SameScreens());  // the title picture
  caller->SendKeys(kEnter);
  ASSERT_TRUE(Shows(*caller, "Make a selection"));
  EXPECT_TRUE(ShowsAt(*caller, 25, 9, 17, "(P) Play The Game"));
  EXPECT_TRUE(ShowsAt(*caller, 12, 15, 16, "Make a selection"));
  EXPECT_TRUE(ShowsAt(*caller, 1, 22, 6, "▀▀▀▀▀▀"));
  EXPECT_TRUE(SameScreens());  // the menu in its frame
  caller->SendKeys("p");
  ASSERT_TRUE(Shows(*caller, "Hint: A small pet"));
  EXPECT_TRUE(ShowsAt(*caller, 14, 9, 17, "Hint: A small pet"));
  EXPECT_TRUE(ShowsAt(*caller, 14, 12, 9, "A B C D E"));
  EXPECT_TRUE(ShowsAt(*caller, 31, 22, 16, "Current score: 0"));
  EXPECT_TRUE(SameScreens());  // the round
  caller->SendKeys("cat");
  ASSERT_TRUE(Shows(*caller, "Want to try again? (Y/N):"));
  caller->SendKeys("n");
  ASSERT_TRUE(Shows(*caller, "Make a selection"));
  caller->SendKeys("q");
  ASSERT_TRUE(Shows(*caller, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
}

// A BBS that translates output only passes its UTF-8 caller's keys on as they came,
// while the door sends code page 437: "é" typed (C3 A9) is stored as the PC's é
// (130), in the word file and the word log alike. A word must be A to Z, so "café"
// as a word is logged (upper-cased: the door's capitals are A-Z only, é stays 130)
// and refused; as a hint it keeps its case.
TEST_P(BroghCharset, Utf8KeysOnACodePage437DoorAreStoredInCodePage437) {
  ConfigFile config;
  config.logPath = "words.log";
  Start("", VirtualScreen::Input::Cp437OnXterm, config);
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*caller, *caller));

  caller->SendKeys("a");
  ASSERT_TRUE(Shows(*caller, "Enter a new word (Max 15 Character):"));
  caller->SendKeys("caf\xC3\xA9\r");
  ASSERT_TRUE(Shows(*caller, "You may only use the letters A - Z in your word."));
  EXPECT_TRUE(caller->Contains("café"));  // the echo: one character, as typed
  ASSERT_TRUE(Shows(*caller, "Make a selection"));

  caller->SendKeys("a");
  ASSERT_TRUE(Shows(*caller, "Enter a new word (Max 15 Character):"));
  caller->SendKeys("latte\r");
  ASSERT_TRUE(Shows(*caller, "Enter the hints (Max 50 Characters):"));
  caller->SendKeys("Caf\xC3\xA9 au lait\r");
  ASSERT_TRUE(Shows(*caller, "Save?"));
  EXPECT_TRUE(caller->Contains("With a hint of: Café au lait"));
  caller->SendKeys(kEnter);
  ASSERT_TRUE(Shows(*caller, "Make a selection"));
  caller->SendKeys("q");
  ASSERT_TRUE(Shows(*caller, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(sysop->WaitForExit(), 0);

  std::vector<WordEntry> words = ParseWordFile(dir.Read("words.dat"));
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1], (WordEntry{"LATTE", "Caf\x82 au lait"}));
  std::string log = dir.Read("words.log");
  EXPECT_NE(log.find(" Attempted to add word: CAF\x82\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" - With a hint of: Caf\x82 au lait\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\xC3"), std::string::npos) << log;  // no raw UTF-8 byte anywhere
}

INSTANTIATE_TEST_SUITE_P(Flavours, BroghCharset, ::testing::Values(kDos, kOs2), FlavourName);

}  // namespace
}  // namespace e2e
