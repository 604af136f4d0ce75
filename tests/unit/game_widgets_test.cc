// The game's prompt widgets and helpers: the press-Enter prompt, the key waits, the
// Yes/No selector, two-digit numbers and the block file copy.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/output.h"
#include "game/widgets.h"
#include "tests/unit/game_screen_fixture.h"

namespace {

constexpr char kBar = '\xB3', kDash = '\xC4';

// A caller's link on which typed bytes show up only after the door has looked a given
// number of times, so a key wait goes round its loop that often first.
class LateLink : public MemoryLink {
 public:
  int emptyPolls = 0;
  bool CharReady() override {
    if (emptyPolls > 0) {
      --emptyPolls;
      return false;
    }
    return MemoryLink::CharReady();
  }
};

class GameWidgetsTest : public GameScreenTest {
 protected:
  LateLink* UseLateLink(int emptyPolls) {
    auto owned = std::make_unique<LateLink>();
    LateLink* late = owned.get();
    late->emptyPolls = emptyPolls;
    SetSerialLink(std::move(owned));
    link = late;
    GoRemote();
    return late;
  }
};

// ---- PressEnter ----

TEST_F(GameWidgetsTest, PressEnterCentresItsPromptAndSpinsAfterIt) {
  SysopTypes("\r");
  DoorGotoXY(1, 23);
  PressEnter();
  // 26 visible characters centred on 80 columns: 27 blanks in front.
  EXPECT_EQ(Text(1, 23, 27), std::string(27, ' '));
  EXPECT_EQ(Text(28, 23, 26), "Press <ENTER> To continue.");
  EXPECT_EQ(Fg(28, 23), 15);
  EXPECT_EQ(Fg(34, 23), 4);
  EXPECT_EQ(Fg(35, 23), 12);
  EXPECT_EQ(Row(23)[53], kBar) << "the spinner right after the prompt";
  EXPECT_EQ(CursorCol(), 54);
  EXPECT_EQ(CursorRow(), 23);
}

TEST_F(GameWidgetsTest, PressEnterRewritesItsPromptInPlaceAfterEveryOtherKey) {
  CallerTypes(std::string("ab ") + '\x1b' + "\r");
  DoorGotoXY(5, 10);
  PressEnter();
  std::string sent = link->TakeSent();
  size_t prompts = 0, at = 0;
  while ((at = sent.find("Press ", at)) != std::string::npos) ++prompts, ++at;
  EXPECT_EQ(prompts, 5u) << "once, then again after each of the four other keys";
  EXPECT_EQ(Text(32, 10, 26), "Press <ENTER> To continue.");
  EXPECT_EQ(Row(11), std::string(80, ' ')) << "written over itself, not below";
  EXPECT_TRUE(link->incoming.empty());
}

TEST_F(GameWidgetsTest, PressEnterWithoutAnsiWritesEachPromptAfterTheLast) {
  CallerTypes("x\r", /*ansi=*/false);
  PressEnter();
  std::string sent = link->TakeSent();
  EXPECT_EQ(sent.find('\x1b'), std::string::npos);
  size_t first = sent.find("Press <ENTER> To continue.");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(sent.find("Press <ENTER> To continue.", first + 1), std::string::npos);
}

// ---- SpinKey and WaitKey ----

TEST_F(GameWidgetsTest, SpinKeyDrawsOnceEvenWithAKeyWaitingAndReturnsItAsRead) {
  CallerTypes("k");
  DoorGotoXY(40, 12);
  link->TakeSent();
  EXPECT_EQ(SpinKey(40), 'k');
  EXPECT_EQ(link->TakeSent(), std::string("\x1b[12;40H") + kBar + "\x1b[12;40H");
  EXPECT_EQ(Row(12)[39], kBar);
  EXPECT_EQ(CursorCol(), 40) << "the cursor stands on the spinner";
}

TEST_F(GameWidgetsTest, SpinKeyTurnsThroughItsFourCharactersInPlace) {
  LateLink* late = UseLateLink(5);
  late->Type("z");
  DoorGotoXY(3, 4);
  late->TakeSent();
  EXPECT_EQ(SpinKey(1), 'z');
  std::string sent = late->TakeSent();
  std::string drawn;
  for (char c : sent)
    if (c == kBar || c == '/' || c == kDash || c == '\\') drawn += c;
  EXPECT_EQ(drawn, (std::string{kBar, '/', kDash, '\\', kBar, '/'}));
  EXPECT_EQ(Row(4)[2], '/') << "the last character drawn stays";
  EXPECT_EQ(Row(4)[3], ' ');
}

TEST_F(GameWidgetsTest, SpinKeyWithoutAnsiLetsTheCharactersRunAlongTheLine) {
  LateLink* late = UseLateLink(2);
  Door.AnsiOn = false;
  late->Type("z");
  SpinKey(1);
  EXPECT_EQ(late->TakeSent(), (std::string{kBar, '/', kDash}));
}

TEST_F(GameWidgetsTest, WaitKeyReturnsTheKeyOnceItArrives) {
  LateLink* late = UseLateLink(3);
  late->Type("e");
  EXPECT_EQ(WaitKey(), 'e');
  EXPECT_TRUE(late->sent.empty()) << "the plain wait draws nothing";
}

TEST_F(GameWidgetsTest, WaitKeyTakesTheSysopsKeysToo) {
  SysopTypes("Q");
  EXPECT_EQ(WaitKey(), 'Q');
}

// ---- YesNoToggle ----

constexpr std::string_view kYes = "|18|12 Yes |16 |01no ";
constexpr std::string_view kNo = "|16|01 yes |17 |12No |16";

struct ToggleCase {
  const char* name;
  std::string keys;
  bool local;
  bool result;
};

std::ostream& operator<<(std::ostream& out, const ToggleCase& c) { return out << c.name; }

class GameYesNoToggleTest : public GameWidgetsTest, public testing::WithParamInterface<ToggleCase> {};

TEST_P(GameYesNoToggleTest, ChoosesAndShowsTheAnswer) {
  const ToggleCase& c = GetParam();
  if (c.local) {
    SysopTypes(c.keys);
  } else {
    CallerTypes(c.keys);
  }
  DoorGotoXY(3, 10);
  EXPECT_EQ(YesNoToggle("Save? ", kYes, kNo), c.result);
  // Redrawn in place: the prompt stays and the chosen word stands highlighted.
  EXPECT_EQ(Text(3, 10, 16), c.result ? "Save?  Yes  no  " : "Save?  yes  No  ");
  EXPECT_EQ(Fg(3, 10), 9);
  if (c.result) {
    EXPECT_EQ(Bg(10, 10), 2) << "Yes on green";
    EXPECT_EQ(Bg(14, 10), 0);
  } else {
    EXPECT_EQ(Bg(10, 10), 0);
    EXPECT_EQ(Bg(14, 10), 1) << "No on blue";
  }
  EXPECT_EQ(CursorRow(), 11) << "the line is ended";
  EXPECT_EQ(CursorCol(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    GameToggleKeys, GameYesNoToggleTest,
    testing::Values(ToggleCase{"EnterAlone", "\r", false, true},
                    ToggleCase{"SmallN", "n\r", false, false},
                    ToggleCase{"SmallY", "y\r", false, true},
                    ToggleCase{"LocalLeftAfterN", std::string("N\0K\r", 4), true, true},
                    ToggleCase{"LocalRightAfterY", std::string("Y\0M\r", 4), true, false},
                    ToggleCase{"RemoteRight", "\x1b[C\r", false, false},
                    ToggleCase{"RemoteRightThenLeft", "\x1b[C\x1b[D\r", false, true},
                    ToggleCase{"SmallC", "c\r", false, false},
                    ToggleCase{"KeypadSixThenFour", "64\r", false, true},
                    ToggleCase{"KeypadFour", "4\r", false, true},
                    ToggleCase{"OtherKeysKeepTheChoice", "mxz[\r", false, false},
                    ToggleCase{"NThenYThenN", "nyn\r", false, false}),
    [](const testing::TestParamInfo<ToggleCase>& p) { return std::string(p.param.name); });

TEST_F(GameWidgetsTest, YesNoToggleAnsweredWithEnterAloneDrawsNothingMore) {
  CallerTypes("\r");
  EXPECT_TRUE(YesNoToggle("Save? ", kYes, kNo));
  std::string sent = link->TakeSent();
  EXPECT_EQ(sent.find('\b'), std::string::npos);
  EXPECT_EQ(sent.find(" yes "), std::string::npos) << "the No picture never drawn";
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent.substr(sent.size() - 2), "\r\n");
}

TEST_F(GameWidgetsTest, YesNoToggleBacksUpByTheVisibleWidth) {
  CallerTypes("n\r");
  YesNoToggle("Save? ", kYes, kNo);
  std::string sent = link->TakeSent();
  // Two redraws (N and Enter), each after nine backspaces: pipe codes take no room.
  EXPECT_NE(sent.find(std::string(9, '\b')), std::string::npos);
  EXPECT_EQ(sent.find(std::string(10, '\b')), std::string::npos);
}

TEST_F(GameWidgetsTest, YesNoToggleWithUnequalTextsLeavesNoTail) {
  SysopTypes("n\r");
  DoorGotoXY(1, 5);
  EXPECT_FALSE(YesNoToggle("Go? ", "|15Certainly", "|15No"));
  EXPECT_EQ(Text(1, 5, 16), "Go? No          ");
}

// ---- TwoDigits ----

TEST(GameTwoDigits, PadsSingleDigitsOnly) {
  const std::pair<uint16_t, const char*> cases[]{
      {0, "00"}, {5, "05"}, {7, "07"}, {9, "09"}, {10, "10"}, {59, "59"}, {100, "100"}, {123, "123"}, {65535, "65535"},
  };
  for (auto [n, text] : cases) EXPECT_EQ(TwoDigits(n), text) << n;
}

TEST(GameUpperKey, RaisesOnlyTheSmallLetters) {
  EXPECT_EQ(UpperKey('a'), 'A');
  EXPECT_EQ(UpperKey('z'), 'Z');
  EXPECT_EQ(UpperKey('A'), 'A');
  EXPECT_EQ(UpperKey('{'), '{');
  EXPECT_EQ(UpperKey('`'), '`');
  EXPECT_EQ(UpperKey(0xE4), 0xE4);
  EXPECT_EQ(UpperKey(13), 13);
}

// ---- CopyFile ----

class GameCopyFileTest : public GameScreenTest {
 protected:
  static std::string Bytes(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(workDir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(GameCopyFileTest, CopiesEveryByteWhateverTheSize) {
  for (size_t size : {0u, 1u, 2047u, 2048u, 2049u, 4096u, 10000u}) {
    SCOPED_TRACE(size);
    std::string bytes = Bytes(size);
    WriteFile("temp.$$$", bytes);
    WriteFile("scores.dat", Bytes(12000));  // longer than any source: must not show through
    EXPECT_EQ(CopyFile("temp.$$$", "scores.dat"), 0);
    EXPECT_EQ(ReadFile("scores.dat"), bytes);
    EXPECT_EQ(ReadFile("temp.$$$"), bytes) << "the source is left alone";
    EXPECT_EQ(Files(), (std::vector<std::string>{"scores.dat", "temp.$$$"}));
  }
}

TEST_F(GameCopyFileTest, CreatesAMissingDestination) {
  WriteFile("a", "hello");
  EXPECT_EQ(CopyFile("a", "b"), 0);
  EXPECT_EQ(ReadFile("b"), "hello");
}

TEST_F(GameCopyFileTest, KeepsTheDestinationsPermissions) {
  WriteFile("a", "new");
  WriteFile("b", "old");
  ASSERT_EQ(chmod("b", 0640), 0);
  EXPECT_EQ(CopyFile("a", "b"), 0);
  struct stat st {};
  ASSERT_EQ(stat("b", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(GameCopyFileTest, SameNameIsRefusedAndTheFileLeftAlone) {
  WriteFile("scores.dat", "keep me");
  EXPECT_EQ(CopyFile("scores.dat", "scores.dat"), 1);
  EXPECT_EQ(ReadFile("scores.dat"), "keep me");
}

// Copying a file onto itself under another name would empty it before reading it.
TEST_F(GameCopyFileTest, OneFileUnderTwoNamesIsRefusedToo) {
  WriteFile("scores.dat", "keep me");
  ASSERT_EQ(::link("scores.dat", "other.dat"), 0);
  EXPECT_EQ(CopyFile("scores.dat", "SCORES.DAT"), 1) << "found under its own case";
  EXPECT_EQ(CopyFile("other.dat", "scores.dat"), 1) << "a second link";
  EXPECT_EQ(CopyFile("./scores.dat", "scores.dat"), 1);
  EXPECT_EQ(ReadFile("scores.dat"), "keep me");
}

TEST_F(GameCopyFileTest, FindsFilesUnderAnotherCase) {
  WriteFile("TEMP.$$$", "from upper");
  WriteFile("Scores.Dat", "old");
  EXPECT_EQ(CopyFile("temp.$$$", "scores.dat"), 0);
  EXPECT_EQ(ReadFile("Scores.Dat"), "from upper");
  EXPECT_EQ(Files(), (std::vector<std::string>{"Scores.Dat", "TEMP.$$$"}));
}

TEST_F(GameCopyFileTest, MissingSourceGivesTwoAndMakesNothing) {
  EXPECT_EQ(CopyFile("temp.$$$", "scores.dat"), 2);
  EXPECT_TRUE(Files().empty());
}

TEST_F(GameCopyFileTest, DestinationThatCannotBeMadeGivesThree) {
  WriteFile("a", "data");
  std::filesystem::create_directory("adir");
  EXPECT_EQ(CopyFile("a", "nodir/b"), 3);
  EXPECT_EQ(CopyFile("a", "adir"), 3);
  EXPECT_TRUE(std::filesystem::is_directory("adir"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"a", "adir"}));
}

// A destination that runs out of room: the old file stays whole and nothing is left over.
TEST_F(GameCopyFileTest, FullDestinationGivesFourAndKeepsTheOldFile) {
  WriteFile("temp.$$$", Bytes(10000));
  WriteFile("scores.dat", "old scores");
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 5000;
  setrlimit(RLIMIT_FSIZE, &small);
  int result = CopyFile("temp.$$$", "scores.dat");
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(result, 4);
  EXPECT_EQ(ReadFile("scores.dat"), "old scores");
  EXPECT_EQ(Files(), (std::vector<std::string>{"scores.dat", "temp.$$$"}));
}

}  // namespace
