// vorblan, the sysop's word-list editor, driven through its screen: the start-up
// check, the paged listing, and editing and deleting words, with what each leaves in
// words.dat. Editor positions are inside its window, which starts at screen column 3,
// row 4; the checks below use screen positions.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "tests/e2e/door_run.h"

namespace e2e {
namespace {

// Screen position of an editor window position.
Position Screen(int col, int row) { return Position{col + 2, row + 3}; }

std::vector<WordEntry> NumberedWords(int count) {
  std::vector<WordEntry> words;
  for (int k = 0; k < count; ++k) {
    char word[8];
    std::snprintf(word, sizeof word, "W%02d", k);
    words.push_back({word, "Hint number " + std::to_string(k)});
  }
  return words;
}

// The listing entry on a window row: number, word and hint as shown.
std::string Entry(const Channel& s, int windowRow) {
  Position p = Screen(2, windowRow);
  return s.Text(p.col, p.row, 4) + "|" + s.Text(p.col + 5, p.row, 15) + "|" +
         s.Text(p.col + 22, p.row, 14);
}

class Vorblan : public DoorRun, public ::testing::WithParamInterface<Flavour> {
 protected:
  std::unique_ptr<TerminalSession> AtMenu() {
    auto editor = StartVorblan(GetParam());
    EXPECT_TRUE(Shows(*editor, "Selection:"));
    return editor;
  }

  // Esc at the menu ends the editor; it must leave the terminal as it found it.
  ::testing::AssertionResult QuitEditor(TerminalSession& s) {
    if (auto r = Shows(s, "Selection:"); !r) return r;
    s.SendKeys(kEsc);
    int code = s.WaitForExit();
    if (code != 0) return ::testing::AssertionFailure() << "exit code " << code;
    if (!s.TerminalModesRestored()) return ::testing::AssertionFailure() << s.ModesReport();
    if (!s.CursorShownAtEnd()) return ::testing::AssertionFailure() << "cursor left hidden";
    return ::testing::AssertionSuccess();
  }
};

TEST_P(Vorblan, WithoutWordFileSaysSoAndEnds) {
  dir.Write("TEMP.$$$", "left over");
  auto editor = StartVorblan(GetParam());
  const char* message = "The data file (WORDS.DAT) *MUST* exists in the current directory!";
  ASSERT_TRUE(Shows(*editor, message));
  EXPECT_EQ(editor->Find(message), (Position{2, 1}));
  EXPECT_EQ(editor->WaitForExit(), 0);
  EXPECT_TRUE(editor->TerminalModesRestored()) << editor->ModesReport();
  // The leftover is gone; nothing new was made but the nodes' lock file.
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"brogh.lck"});
}

// A words.dat that is a FIFO nobody writes to, or a directory: vorblan says so on its
// top line and ends with exit code 1 at once, never waiting in the open.
TEST_P(Vorblan, WordFileThatIsNoPlainFileIsRefusedAtOnce) {
  for (bool fifo : {true, false}) {
    std::string path = dir.PathOf("words.dat");
    ASSERT_EQ(fifo ? mkfifo(path.c_str(), 0666) : mkdir(path.c_str(), 0755), 0);
    auto editor = StartVorblan(GetParam());
    EXPECT_EQ(editor->WaitForExit(3000), 1) << (fifo ? "FIFO" : "directory");
    const char* message = "The data file (WORDS.DAT) is not a plain file!";
    EXPECT_EQ(editor->Find(message), (Position{2, 1})) << (fifo ? "FIFO" : "directory");
    EXPECT_TRUE(editor->TerminalModesRestored()) << editor->ModesReport();
    ASSERT_EQ(remove(path.c_str()), 0);
  }
}

TEST_P(Vorblan, MenuAndFrame) {
  dir.WriteWords(NumberedWords(3));
  auto editor = AtMenu();
  TerminalSession& s = *editor;
  EXPECT_EQ(s.Find("( L ) List Words"), Screen(25, 9));
  EXPECT_EQ(s.Find("( E ) Edit/Delete Words"), Screen(25, 11));
  EXPECT_EQ(s.Find("(Esc) Quit"), Screen(25, 14));
  EXPECT_TRUE(ShowsAt(s, 1, 3, 1, "▓"));  // the frame's top corner, one row lower than the game's
  EXPECT_TRUE(ColoursAt(s, Screen(27, 9).col, Screen(27, 9).row, {12, 0}));
  s.SendKeys("zq");  // not menu keys: nothing happens
  ASSERT_TRUE(QuitEditor(s));
  EXPECT_EQ(ParseWordFile(dir.Read("words.dat")), NumberedWords(3));
}

TEST_P(Vorblan, ListingPagesForwardAndBack) {
  dir.WriteWords(NumberedWords(40));
  auto editor = AtMenu();
  TerminalSession& s = *editor;
  s.SendKeys("l");
  ASSERT_TRUE(Shows(s, "(Y/ENTER) More (ESC) Quit (P) Previous (E) Edit/Delete"));
  EXPECT_EQ(s.Find("#    Word:            Hint:"), Screen(2, 1));
  EXPECT_EQ(Entry(s, 3), "0   |W00            |Hint number 0 ");
  EXPECT_EQ(Entry(s, 17), "14  |W14            |Hint number 14");
  EXPECT_TRUE(ColoursAt(s, Screen(2, 3).col, Screen(2, 3).row, {15, 0}));
  EXPECT_TRUE(ColoursAt(s, Screen(7, 3).col, Screen(7, 3).row, {9, 0}));

  auto pageStartsWith = [&](const char* entry) {
    return s.WaitUntil([&] { return Entry(s, 3).starts_with(entry); });
  };
  s.SendKeys("y");
  ASSERT_TRUE(pageStartsWith("15  |W15")) << s.Dump();
  s.SendKeys("p");
  ASSERT_TRUE(pageStartsWith("0   |W00")) << s.Dump();
  s.SendKeys(kEnter);
  ASSERT_TRUE(pageStartsWith("15  |W15")) << s.Dump();
  s.SendKeys("Y");
  ASSERT_TRUE(pageStartsWith("30  |W30")) << s.Dump();
  EXPECT_EQ(Entry(s, 12), "39  |W39            |Hint number 39");
  EXPECT_EQ(Entry(s, 13),
            std::string(4, ' ') + "|" + std::string(15, ' ') + "|" + std::string(14, ' '));
  s.SendKeys(kEsc);
  ASSERT_TRUE(QuitEditor(s));
  EXPECT_EQ(ParseWordFile(dir.Read("words.dat")), NumberedWords(40));
}

// Editing record 3 from the listing, answered in different ways.
struct EditCase {
  const char* name;
  const char* keys;  // after "Edit this word?" shows
  std::vector<WordEntry> (*expected)();
};

// Twenty words: the first page is full, so after the edit the page is shown again.
constexpr int kEditWords = 20;
std::vector<WordEntry> Unchanged() { return NumberedWords(kEditWords); }
std::vector<WordEntry> ThirdDeleted() {
  auto words = NumberedWords(kEditWords);
  words.erase(words.begin() + 3);
  return words;
}
std::vector<WordEntry> ThirdReplaced() {
  auto words = NumberedWords(kEditWords);
  words[3] = {"NEW WORD", "new |12hint"};
  return words;
}

// clang-format off
const EditCase kEdits[] = {
    {"No", "n", Unchanged},
    {"Delete", "d", ThirdDeleted},
    {"EditAndSave", "y" "new word\r" "new |12hint\r" "y", ThirdReplaced},
    {"EditKeepingBoth", "\r" "\r" "\r" "\r", Unchanged},
    {"EditButNotSaved", "Y" "other\r" "other hint\r" "n", Unchanged},
};
// clang-format on

class VorblanEditCase : public DoorRun,
                        public ::testing::WithParamInterface<std::tuple<Flavour, int>> {};

TEST_P(VorblanEditCase, EditFromTheListing) {
  const auto& [flavour, index] = GetParam();
  const EditCase& edit = kEdits[index];
  dir.WriteWords(NumberedWords(kEditWords));
  auto editor = StartVorblan(flavour);
  TerminalSession& s = *editor;
  ASSERT_TRUE(Shows(s, "Selection:"));
  s.SendKeys("L");
  ASSERT_TRUE(Shows(s, "(Y/ENTER) More"));
  s.SendKeys("e");
  ASSERT_TRUE(Shows(s, "Enter The Word Number:"));
  s.SendKeys("3\r");
  ASSERT_TRUE(Shows(s, "Edit this word?"));
  EXPECT_TRUE(s.Contains("Word: W03"));
  s.SendKeys(edit.keys);
  // Back on the listing, from its first entry, the change made.
  const std::vector<WordEntry> after = edit.expected();
  std::string fourth = "3   |" + after[3].word;
  ASSERT_TRUE(s.WaitUntil([&] {
    return s.Contains("(Y/ENTER) More") && Entry(s, 3).starts_with("0   |W00") &&
           Entry(s, 6).starts_with(fourth);
  })) << s.Dump();
  s.SendKeys(kEsc);
  ASSERT_TRUE(Shows(s, "Selection:"));
  s.SendKeys(kEsc);
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.TerminalModesRestored()) << s.ModesReport();
  EXPECT_EQ(ParseWordFile(dir.Read("words.dat")), after);
  EXPECT_FALSE(dir.Exists("TEMP.$$$"));
  EXPECT_FALSE(dir.Exists("temp.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Edits, VorblanEditCase,
                         ::testing::Combine(::testing::Values(kDos, kOs2), ::testing::Range(0, 5)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + "_" +
                                  kEdits[std::get<1>(p.param)].name;
                         });

TEST_P(Vorblan, WalkDeletingEveryWordLeavesAnEmptyFile) {
  dir.WriteWords(NumberedWords(3));
  auto editor = AtMenu();
  TerminalSession& s = *editor;
  s.SendKeys("E");
  for (int k = 0; k < 3; ++k) {
    std::string word = "W0" + std::to_string(k);
    ASSERT_TRUE(Shows(s, "Word: " + word));
    s.SendKeys("d");
  }
  ASSERT_TRUE(Shows(s, "Selection:"));
  EXPECT_TRUE(dir.Exists("words.dat"));
  EXPECT_EQ(dir.Read("words.dat"), "");
  // The listing of the empty file: the prompt once, then back to the menu.
  s.SendKeys("l");
  ASSERT_TRUE(Shows(s, "(Y/ENTER) More"));
  EXPECT_FALSE(s.Contains("W00"));
  s.SendKeys("y");
  ASSERT_TRUE(QuitEditor(s));
}

TEST_P(Vorblan, WalkQuitAtFirstWordKeepsAll) {
  dir.WriteWords(NumberedWords(3));
  auto editor = AtMenu();
  TerminalSession& s = *editor;
  s.SendKeys("e");
  ASSERT_TRUE(Shows(s, "Word: W00"));
  s.SendKeys("n");
  ASSERT_TRUE(Shows(s, "Word: W01"));
  s.SendKeys("q");
  ASSERT_TRUE(QuitEditor(s));
  EXPECT_EQ(ParseWordFile(dir.Read("words.dat")), NumberedWords(3));
}

INSTANTIATE_TEST_SUITE_P(Flavours, Vorblan, ::testing::Values(kDos, kOs2), FlavourName);

}  // namespace
}  // namespace e2e
