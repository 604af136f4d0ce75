// Rounds played by keys from a caller's link. The word file holds a single record, so
// the draw is known; the link hangs up once the typed keys are used, so a round that
// waits for more keys than the test gives ends instead of waiting for ever.

#include <filesystem>
#include <optional>

#include "door/doorstate.h"
#include "door/input.h"
#include "game/gamesession.h"
#include "game/round.h"
#include "game/scorefile.h"
#include "platform/programend.h"
#include "tests/support/door_fixture.h"
#include "tests/support/game_files.h"

namespace {

// Gives each test a remote caller with three plays left. Tests queue their keys with link->Type
// before calling into the game. Row() strings are indexed from 0, while CellColour counts columns
// from 1, so index 39 and column 40 are the same cell.
class GameRoundTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    link = UseDrainingLink();
    GoRemote(true);
    ResetIdleTimer();
    Door.UserName = "Ann Other";
    Game.Config.PlaysPerDay = 3;
    Game.PlaysLeft = 3;
  }

  void OneWord(const std::string& word, const std::string& hint = "a hint") {
    WriteFile("words.dat", WordBytes({WordRecord{word, hint}}));
  }

  // Columns 40 to 42 of the figure's three rows.
  std::vector<std::string> Figure() { return {Row(17).substr(39, 3), Row(18).substr(39, 3), Row(19).substr(39, 3)}; }

  // Column, counted from 1, of a capital letter on the board in row 12. Letters stand two columns
  // apart: A gives 2 * 1 + 12 = 14, Q gives 46 and Z gives 64.
  static int BoardColumn(char letter) { return 2 * (letter - 'A' + 1) + 12; }
};

// The figure with both arms up: what stands after the sixth miss, and also what DrawFigureArmsUp
// draws.
const std::vector<std::string> kWholeFigure = {"\\0/", " | ", "/^\\"};

TEST_F(GameRoundTest, WonRoundsEarnTheWordLengthLessMissesAndABonusForNone) {
  // CAT without a miss earns 3 for its length and a bonus of 5, so 8. ABBA with the single miss Z
  // earns 4 - 1 = 3, and CAT with three misses 3 - 3 = 0. The literals are split only to set the
  // guesses apart from the final answer.
  struct Case {
    const char* word;
    const char* keys;  // guesses, then the answer to "try again?"
    int32_t points;
    const char* missed;
  } cases[] = {
      {"CAT", "cat" "n", 8, ""},
      // A repeated letter fills both places at once; a repeated miss, a digit and Enter cost nothing.
      {"ABBA", "aZz1\rb" "n", 3, "Z"},
      {"CAT", "XYZcat" "n", 0, "XYZ"},
  };
  for (const Case& c : cases) {
    WriteFile("scores.dat", "");  // as the start of the visit leaves it
    Game.PlaysLeft = 3;
    // Starts as true, so that the "n" at the end of the keys has to clear it.
    Game.PlayAgain = true;
    OneWord(c.word, "|12red|07 things");
    link->Type(c.keys);
    PlayRound();
    EXPECT_TRUE(link->incoming.empty()) << c.word;
    EXPECT_FALSE(Game.PlayAgain) << c.word;
    EXPECT_EQ(Game.PlaysLeft, 2) << c.word;
    std::vector<ScoreRecord> stored = ReadScoreFile();
    ASSERT_EQ(stored.size(), 1u) << c.word;
    EXPECT_EQ(stored[0].Score, c.points) << c.word;
    EXPECT_EQ(stored[0].PlaysLeft, 2) << c.word;

    std::string word = c.word;
    int length = static_cast<int>(word.size());
    // The letters stand two apart and centred on index 40: CAT at 38, 40 and 42, ABBA at 37, 39,
    // 41 and 43.
    for (int i = 1; i <= length; ++i) EXPECT_EQ(Row(10)[static_cast<size_t>(40 + 2 * i - length - 1)], word[i - 1]) << c.word;
    for (char letter : word) EXPECT_EQ(CellColour(BoardColumn(letter), 12), 14) << c.word << " " << letter;
    for (const char* m = c.missed; *m; ++m) EXPECT_EQ(CellColour(BoardColumn(*m), 12), 4) << c.word << " " << *m;
    EXPECT_EQ(CellColour(BoardColumn('Q'), 12), 2) << "letters not guessed stay green";
    // "Hint: " starts in column 14, so "red" begins in column 20 and "things" in column 24, the
    // two cells whose colours are checked next.
    EXPECT_EQ(Row(9).substr(13, 16), "Hint: red things");
    EXPECT_EQ(CellColour(20, 9), 12);
    EXPECT_EQ(CellColour(24, 9), 7) << "pipe codes in the hint are colours";
    EXPECT_EQ(Figure(), kWholeFigure) << "the figure stands at the gallows after its dance";
    EXPECT_EQ(Row(17).substr(42, 13), std::string(13, ' ')) << "the dance leaves no trace";
    EXPECT_EQ(Row(23).substr(13, 25), "Want to try again? (Y/N):");
  }
}

TEST_F(GameRoundTest, SeventhMissLosesWithTheBannerAndTheAnswer) {
  // The stored record has one play left and an old date, both different from what the save must
  // write.
  WriteFile("scores.dat", ScoreBytes({ScoreRecord{"Ann Other", 10, 1, 1, 1, 1990, 0, 0}}));
  OneWord("CAT");
  // B twice counts once, so the seventh miss is I; then a key that is no answer, then Y.
  link->Type("bBDEFGHI" "x" "y");
  PlayRound();
  EXPECT_TRUE(link->incoming.empty());
  EXPECT_TRUE(Game.PlayAgain);
  EXPECT_EQ(Row(21).substr(13, 51), std::string(26, 'A') + std::string(23, 'H') + "!!");
  EXPECT_EQ(Row(14).substr(13, 22), "Correct Answer is: CAT");
  EXPECT_EQ(CellColour(BoardColumn('I'), 12), 4);
  EXPECT_EQ(Figure(), kWholeFigure) << "the face gives way to the head again";
  // The blanks stay unfilled after a loss; the word appears only in the answer line.
  EXPECT_EQ(Row(10).substr(38, 5), "_ _ _");
  std::vector<ScoreRecord> stored = ReadScoreFile();
  ASSERT_EQ(stored.size(), 1u);
  // A loss leaves the score at 10. The plays left come from the game's own count, 3 - 1 = 2, not
  // from the 1 in the file, and the date and time are renewed.
  EXPECT_EQ(stored[0], (ScoreRecord{"Ann Other", 10, 2, 25, 12, 1997, 9, 5}));
  EXPECT_EQ(Game.PlaysLeft, 2);
}

TEST_F(GameRoundTest, NoWholeWordRecordShowsTheNoWordsScreen) {
  struct Case {
    const char* what;
    // No value means that the file does not exist, which is a different case from a file of zero
    // bytes.
    std::optional<std::string> words;
  } cases[] = {
      {"no word file", std::nullopt},
      {"an empty word file", std::string()},
      {"only a torn record", std::string(30, 'W')},
  };
  for (const Case& c : cases) {
    // Clears away the file of the case before; removing a file that is not there is no error.
    std::filesystem::remove("words.dat");
    if (c.words) WriteFile("words.dat", *c.words);
    Game.PlayAgain = true;
    Game.WorkingRecord.Score = -5;
    // The "x" must not leave the screen: if it did, Enter would stay unread in the link and the
    // next check would fail.
    link->Type("x\r");
    PlayRound();
    EXPECT_TRUE(link->incoming.empty()) << c.what;
    EXPECT_EQ(Row(13).substr(29, 23), "NO words in database!!!") << c.what;
    EXPECT_EQ(Row(22).substr(30, 17), "Current score: -5") << c.what;
    EXPECT_FALSE(Game.PlayAgain) << c.what;
    EXPECT_EQ(Game.PlaysLeft, 3) << c.what;
    EXPECT_FALSE(std::filesystem::exists("scores.dat")) << c.what;
    EXPECT_EQ(std::filesystem::exists("words.dat"), c.words.has_value()) << c.what;
  }
}

TEST_F(GameRoundTest, RoundCutShortByHangUpIsNeitherCountedNorSaved) {
  OneWord("CAT");
  // Both guesses are right but T is still open, so the round is waiting for a key when the link
  // hangs up.
  link->Type("ca");
  EXPECT_THROW(PlayRound(), ProgramEnd);
  EXPECT_EQ(Game.PlaysLeft, 3);
  EXPECT_FALSE(std::filesystem::exists("scores.dat"));
}

TEST_F(GameRoundTest, NoPlaysLeftIsRefusedWithTheDailyNumber) {
  struct Case {
    int16_t playsLeft;
    // Only exactly 0 is refused; negative counts are let through like positive ones.
    bool allowed;
  } cases[] = {{0, false}, {2, true}, {-1, true}, {-3, true}};
  for (const Case& c : cases) {
    Game.PlaysLeft = c.playsLeft;
    Game.PlayAgain = true;
    // Only the refusal waits for a key. Typing Enter for an allowed case would leave it unread and
    // fail the check on the link.
    if (!c.allowed) link->Type("\r");
    EXPECT_EQ(CheckPlaysLeft(), c.allowed) << c.playsLeft;
    EXPECT_EQ(Game.PlayAgain, c.allowed) << c.playsLeft;
    EXPECT_TRUE(link->incoming.empty());
  }
  // The notice comes from the first case and is still on the screen after the allowed ones. Its 3
  // is PlaysPerDay from SetUp.
  EXPECT_EQ(Row(23).substr(1, 76),
            "Sorry, but you are only allowed 3 Plays Per day. Please play again tomorrow.");
}

TEST_F(GameRoundTest, EachMissAddsItsPartToTheFigure) {
  DrawGallows();
  EXPECT_EQ(Row(16).substr(37, 4), "\xC2\xC4\xC4\xBF");
  for (int row = 17; row <= 19; ++row) EXPECT_EQ(Row(row)[37], '\xB3') << row;
  // The expected figure after misses 1 to 6: head, body, one arm, the other arm, one leg, the
  // other leg. Nothing is cleared between the steps, so a part must not damage those drawn before
  // it. The seventh miss has no entry, as it loses the round.
  const std::vector<std::string> after[] = {
      {" 0 ", "   ", "   "},    {" 0 ", " | ", " ^ "},    {"\\0 ", " | ", " ^ "},
      {"\\0/", " | ", " ^ "},   {"\\0/", " | ", "/^ "},   {"\\0/", " | ", "/^\\"},
  };
  for (int miss = 1; miss <= 6; ++miss) {
    DrawFigurePart(miss);
    EXPECT_EQ(Figure(), after[miss - 1]) << "after miss " << miss;
  }
}

TEST_F(GameRoundTest, FigurePosesAreThreeRowsOfThree) {
  DrawFigureArmsDown(40, 17);
  EXPECT_EQ(Figure(), (std::vector<std::string>{" 0 ", "/|\\", "<^>"}));
  // Drawn straight over the first pose: the blanks beside the body have to wipe out the lowered
  // arms in row 18.
  DrawFigureArmsUp(40, 17);
  EXPECT_EQ(Figure(), kWholeFigure);
}

}  // namespace
