// The game played by keys on the sysop's terminal: rounds won and lost with what
// they leave in scores.dat, the daily limit, adding a word with its log, and the
// high score table paged.

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string_view>

#include "tests/e2e/door_run.h"

namespace e2e {
namespace {

class BroghGame : public DoorRun {
 protected:
  void Prepare(const ConfigFile& config = ConfigFile{}) {
    dir.WriteConfig(config);
    dir.WriteWords({{"CAT", "A small pet"}});
  }

  std::unique_ptr<TerminalSession> AtMenu(const Flavour& flavour) {
    auto brogh = StartBrogh(flavour);
    EXPECT_TRUE(ReachMenuLocally(*brogh));
    return brogh;
  }

  std::vector<ScoreEntry> Scores(const Flavour& flavour) {
    return ParseScoreFile(dir.Read("scores.dat"), flavour.wideScores);
  }
};

// ---------------------------------------------------------------- rounds

struct RoundCase {
  const char* name;
  const char* keys;
  int points;
  bool won;
};

const RoundCase kRounds[] = {
    {"Perfect", "cat", 8, true},            // three letters and the bonus of five
    {"OneMissRepeated", "xXcat", 2, true},  // a miss pressed again costs nothing
    {"Lost", "bdefghj", 0, false},
};

class BroghRound : public BroghGame,
                   public ::testing::WithParamInterface<std::tuple<Flavour, int>> {};

TEST_P(BroghRound, PlayedByKeysAndScored) {
  const auto& [flavour, index] = GetParam();
  const RoundCase& round = kRounds[index];
  Prepare();
  auto brogh = AtMenu(flavour);
  TerminalSession& s = *brogh;

  s.SendKeys("p");
  ASSERT_TRUE(Shows(s, "Hint: A small pet"));
  EXPECT_EQ(s.Find("Hint: A small pet"), (Position{14, 9}));
  EXPECT_TRUE(ShowsAt(s, 31, 22, 16, "Current score: 0"));
  EXPECT_TRUE(ShowsAt(s, 14, 12, 51, "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z"));
  EXPECT_TRUE(ShowsAt(s, 38, 16, 4, "┬──┐"));
  EXPECT_TRUE(ShowsAt(s, 39, 10, 5, "_ _ _"));

  s.SendKeys(round.keys);
  if (round.won) {
    ASSERT_TRUE(Shows(s, "Want to try again? (Y/N):"));
    EXPECT_TRUE(ShowsAt(s, 39, 10, 5, "C A T"));
    EXPECT_TRUE(ColoursAt(s, 39, 10, {14, 0}));
    EXPECT_TRUE(ColoursAt(s, 18, 12, {14, 0}));  // C on the board, found
  } else {
    ASSERT_TRUE(Shows(s, "Correct Answer is: CAT"));
    EXPECT_EQ(s.Find("Correct Answer is: CAT"), (Position{14, 14}));
    EXPECT_TRUE(ShowsAt(s, 14, 21, 4, "AAAA"));
    ASSERT_TRUE(Shows(s, "Want to try again? (Y/N):"));
    EXPECT_TRUE(ColoursAt(s, 16, 12, {4, 0}));  // B on the board, missed
  }
  EXPECT_EQ(s.Find("Want to try again? (Y/N):"), (Position{14, 23}));
  s.SendKeys("n");
  ASSERT_TRUE(Shows(s, "Make a selection"));
  ASSERT_TRUE(QuitFromMenu(s));

  std::string bytes = dir.Read("scores.dat");
  EXPECT_EQ(bytes.size(), flavour.wideScores ? 54u : 42u);
  auto scores = Scores(flavour);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].name, "Test Sysop");
  EXPECT_EQ(scores[0].score, round.points);
  EXPECT_GE(scores[0].year, 2024);
  EXPECT_FALSE(dir.Exists("temp.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Rounds, BroghRound,
                         ::testing::Combine(::testing::Values(kDos, kOs2), ::testing::Range(0, 3)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + "_" +
                                  kRounds[std::get<1>(p.param)].name;
                         });

class BroghFlavoured : public BroghGame, public ::testing::WithParamInterface<Flavour> {};

TEST_P(BroghFlavoured, DailyLimitRefusesTheSecondRound) {
  ConfigFile config;
  config.playsPerDay = "1";
  Prepare(config);
  auto brogh = AtMenu(GetParam());
  TerminalSession& s = *brogh;
  s.SendKeys("p");
  ASSERT_TRUE(Shows(s, "Hint: A small pet"));
  s.SendKeys("bdefghj");
  ASSERT_TRUE(Shows(s, "Want to try again? (Y/N):"));
  s.SendKeys("y");
  ASSERT_TRUE(Shows(s,
                    "Sorry, but you are only allowed 1 Plays Per day. Please play again "
                    "tomorrow."));
  EXPECT_EQ(s.Find("Sorry, but you are only allowed"), (Position{2, 23}));
  s.SendKeys(kEnter);
  ASSERT_TRUE(Shows(s, "Make a selection"));
  // P again: refused at once, no round.
  s.SendKeys("p");
  ASSERT_TRUE(Shows(s, "Sorry, but you are only allowed"));
  EXPECT_FALSE(s.Contains("Hint:"));
  s.SendKeys(kEnter);
  ASSERT_TRUE(Shows(s, "Make a selection"));
  ASSERT_TRUE(QuitFromMenu(s));
  auto scores = Scores(GetParam());
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].playsLeft, 0);
}

// ---------------------------------------------------------------- adding a word

struct AddCase {
  const char* name;
  bool wordsAtStart;
  const char* word;
  const char* hint;                   // null: the dialogue ends before the hint
  const char* answer;                 // keys at the save question
  const char* message;                // shown before the menu returns
  std::vector<WordEntry> wordsAfter;  // empty: no words.dat left
  std::vector<std::string> logLines;  // after the stamp
};

const WordEntry kCat{"CAT", "A small pet"};

const AddCase kAdds[] = {
    {"Saved",
     true,
     "dog",
     "|14Barks at |12night",
     "\r",
     nullptr,
     {kCat, {"DOG", "|14Barks at |12night"}},
     {"Test Sysop Added word: DOG", "With a hint of: |14Barks at |12night"}},
    {"RejectedWord",
     true,
     "do-g",
     nullptr,
     "",
     "You may only use the letters A - Z in your word.",
     {kCat},
     {"Test Sysop Attempted to add word: DO-G", "Word not accepted."}},
    {"NotSavedLeavesNoFile",
     false,
     "dog",
     "Barks at night",
     "n\r",
     "You chose not to save.",
     {},
     {}},
    {"SavedIntoNewFile",
     false,
     "owl",
     "Hoots",
     "\r",
     nullptr,
     {{"OWL", "Hoots"}},
     {"Test Sysop Added word: OWL", "With a hint of: Hoots"}},
};

// "Thu Dec 25 1997 09:05:00": weekday, month, day without a leading zero, year,
// and the time in two-digit fields.
bool IsLogStamp(std::string_view stamp) {
  static constexpr std::string_view kDays = "Sun Mon Tue Wed Thu Fri Sat ";
  static constexpr std::string_view kMonths = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec ";
  auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (stamp.size() < 23 || kDays.find(stamp.substr(0, 4)) % 4 != 0 ||
      kMonths.find(stamp.substr(4, 4)) % 4 != 0)
    return false;
  std::string_view rest = stamp.substr(8);  // "25 1997 09:05:00"
  size_t blank = rest.find(' ');
  if (blank == std::string_view::npos || blank > 2 || !digits(rest.substr(0, blank)) ||
      rest[0] == '0')
    return false;
  std::string_view tail = rest.substr(blank + 1);  // "1997 09:05:00"
  return tail.size() == 13 && digits(tail.substr(0, 4)) && tail[4] == ' ' &&
         digits(tail.substr(5, 2)) && tail[7] == ':' && digits(tail.substr(8, 2)) &&
         tail[10] == ':' && digits(tail.substr(11, 2));
}

class BroghAddWord : public BroghGame,
                     public ::testing::WithParamInterface<std::tuple<Flavour, int>> {};

TEST_P(BroghAddWord, DialogueSavesAndLogs) {
  const auto& [flavour, index] = GetParam();
  const AddCase& add = kAdds[index];
  ConfigFile config;
  config.logPath = "words.log";
  dir.WriteConfig(config);
  if (add.wordsAtStart) dir.WriteWords({kCat});
  auto brogh = AtMenu(flavour);
  TerminalSession& s = *brogh;

  s.SendKeys("a");
  ASSERT_TRUE(Shows(s, "Enter a new word (Max 15 Character):"));
  EXPECT_EQ(s.Find("Enter a new word"), (Position{3, 10}));
  s.SendKeys(std::string(add.word) + "\r");
  if (add.hint) {
    ASSERT_TRUE(Shows(s, "Enter the hints (Max 50 Characters):"));
    s.SendKeys(std::string(add.hint) + "\r");
    ASSERT_TRUE(Shows(s, "Save?"));
    std::string upper = add.word;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(s.Contains("You entered: " + upper + "."));
    s.SendKeys(add.answer);
  }
  if (add.message) {
    ASSERT_TRUE(Shows(s, add.message));
    if (std::string(add.message).starts_with("You chose")) s.SendKeys(kEnter);
  }
  ASSERT_TRUE(Shows(s, "Make a selection"));
  ASSERT_TRUE(QuitFromMenu(s));

  if (add.wordsAfter.empty()) {
    EXPECT_FALSE(dir.Exists("words.dat"));
  } else {
    std::string bytes = dir.Read("words.dat");
    EXPECT_EQ(bytes.size(), 67 * add.wordsAfter.size());
    EXPECT_EQ(ParseWordFile(bytes), add.wordsAfter);
  }

  std::string log = dir.Read("words.log");
  if (add.logLines.empty()) {
    EXPECT_EQ(log, "");
    return;
  }
  std::istringstream lines(log);
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  ASSERT_EQ(got.size(), 5u) << log;
  EXPECT_EQ(got[0], "\r");
  EXPECT_EQ(got[1], std::string(31, ' ') + "Quib's Hangman v1.3\r");
  EXPECT_EQ(got[2], "\r");
  for (size_t i = 0; i < 2; ++i) {
    const std::string& line = got[3 + i];
    size_t dash = line.find(" - ");
    ASSERT_NE(dash, std::string::npos) << line;
    EXPECT_TRUE(IsLogStamp(line.substr(0, dash))) << line;
    EXPECT_EQ(line.substr(dash + 3), add.logLines[i] + "\r");
  }
}

INSTANTIATE_TEST_SUITE_P(Adds, BroghAddWord,
                         ::testing::Combine(::testing::Values(kDos, kOs2), ::testing::Range(0, 4)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + "_" +
                                  kAdds[std::get<1>(p.param)].name;
                         });

// A sequence with a number far too long for any key, typed on the sysop's terminal at
// the menu: no key comes of it (in the sanitizer build: no overflow either), the menu
// still answers, and both terminals are left as found.
TEST_P(BroghFlavoured, OverlongKeyParameterFromTheSysopIsDropped) {
  Prepare();
  auto brogh = AtMenu(GetParam());
  TerminalSession& s = *brogh;
  s.SendKeys("\x1b[99999999999~\x1b[4294967299~\x1b[" + std::string(40, '9') + "~");
  s.SendKeys("i");
  ASSERT_TRUE(Shows(s, "To continue."));
  s.SendKeys(kEnter);
  ASSERT_TRUE(Shows(s, "Make a selection"));
  ASSERT_TRUE(QuitFromMenu(s));
}

// A log in a folder that does not exist: the word is saved all the same, the caller is
// back at the menu and can go on, and the sysop reads why nothing was logged.
TEST_P(BroghFlavoured, WordLogThatCannotBeWrittenIsReportedAndTheSessionGoesOn) {
  ConfigFile config;
  config.logPath = "missing/words.log";
  Prepare(config);
  auto brogh = AtMenu(GetParam());
  TerminalSession& s = *brogh;
  s.SendKeys("a");
  ASSERT_TRUE(Shows(s, "Enter a new word (Max 15 Character):"));
  s.SendKeys("dog\r");
  ASSERT_TRUE(Shows(s, "Enter the hints (Max 50 Characters):"));
  s.SendKeys("Barks at night\r");
  ASSERT_TRUE(Shows(s, "Save?"));
  s.SendKeys("\r");
  ASSERT_TRUE(Shows(s, "Make a selection"));
  ASSERT_TRUE(Shows(s, "Can't write the word log \"missing/words.log\""));
  EXPECT_EQ(s.Find("Can't write the word log")->row, 25);
  EXPECT_EQ(ParseWordFile(dir.Read("words.dat")), (std::vector<WordEntry>{kCat, {"DOG", "Barks at night"}}));
  // Still playing: the menu answers.
  s.SendKeys("i");
  ASSERT_TRUE(Shows(s, "To continue."));
  s.SendKeys(kEnter);
  ASSERT_TRUE(Shows(s, "Make a selection"));
  ASSERT_TRUE(QuitFromMenu(s));
}

// ---------------------------------------------------------------- high scores

// Thirteen players with 10 to 130 points, the best saved at 13:07 on 5 March 1997.
std::vector<ScoreEntry> ThirteenPlayers() {
  std::vector<ScoreEntry> players;
  for (int k = 1; k <= 13; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "Player %02d", k);
    int hour = k == 13 ? 13 : k == 12 ? 0 : 12;
    players.push_back({name, 10 * k, 3, 5, 3, 1997, hour, 7});
  }
  return players;
}

TEST_P(BroghFlavoured, HighScoresTwoPages) {
  Prepare();
  dir.Write("scores.dat", ScoreFileBytes(ThirteenPlayers(), GetParam().wideScores));
  auto brogh = AtMenu(GetParam());
  TerminalSession& s = *brogh;

  s.SendKeys("h");
  ASSERT_TRUE(Shows(s, "(N)ext  / (Q)uit:"));
  EXPECT_EQ(s.Find("Player Name"), (Position{9, 4}));
  EXPECT_EQ(s.Find("Score"), (Position{38, 4}));
  struct Line {
    int row;
    const char* name;
    const char* score;
    const char* time;
  };
  for (Line line :
       {Line{7, "Player 13", "130", " 1:07 PM"}, Line{8, "Player 12", "120", "12:07 AM"},
        Line{9, "Player 11", "110", "12:07 PM"}, Line{18, "Player 02", "20", nullptr}}) {
    EXPECT_TRUE(ShowsAt(s, 9, line.row, 9, line.name));
    EXPECT_TRUE(ShowsAt(s, 38, line.row, 3, std::string(line.score) + (line.score[2] ? "" : " ")));
    if (line.time) {
      EXPECT_TRUE(ShowsAt(s, 61, line.row, 8, line.time));
    }
  }
  EXPECT_TRUE(ShowsAt(s, 50, 7, 11, "03/05/1997 "));
  EXPECT_TRUE(ColoursAt(s, 9, 7, {10, 0}));
  EXPECT_TRUE(ColoursAt(s, 38, 7, {9, 0}));
  EXPECT_TRUE(ColoursAt(s, 50, 7, {11, 0}));
  EXPECT_TRUE(ColoursAt(s, 62, 7, {14, 0}));
  // The caller's own zero score is not listed (row 25, the status line, names the caller).
  for (int row = 1; row <= 24; ++row)
    EXPECT_EQ(s.Text(1, row, 80).find("Test Sysop"), std::string::npos) << row;

  s.SendKeys("x");  // ignored at the pause
  s.SendKeys("n");
  ASSERT_TRUE(s.WaitUntil([&] { return s.Text(9, 7, 9) == "Player 01"; })) << s.Dump();
  EXPECT_TRUE(ShowsAt(s, 9, 8, 20, std::string(20, ' ')));
  ASSERT_TRUE(Shows(s, "To continue."));
  s.SendKeys(kEnter);
  ASSERT_TRUE(Shows(s, "Make a selection"));

  // Q at the pause returns straight to the menu.
  s.SendKeys("h");
  ASSERT_TRUE(Shows(s, "(N)ext  / (Q)uit:"));
  s.SendKeys("Q");
  ASSERT_TRUE(Shows(s, "Make a selection"));
  EXPECT_FALSE(s.Contains("Player 01"));
  ASSERT_TRUE(QuitFromMenu(s));
}

INSTANTIATE_TEST_SUITE_P(Flavours, BroghFlavoured, ::testing::Values(kDos, kOs2), FlavourName);

}  // namespace
}  // namespace e2e
