// The high-score table read off the local screen: order, columns, colours and the
// pages, with keys from the caller's link (which hangs up if the listing waits for
// a key the test did not type).

#include <cstdio>
#include <filesystem>

#include "door/doorstate.h"
#include "door/input.h"
#include "game/highscores.h"
#include "platform/programend.h"
#include "tests/support/door_fixture.h"
#include "tests/support/game_files.h"

namespace {

// Writes a score file, queues the caller's keys, runs ShowHighScores and then reads names, scores,
// rules and colours off the local screen. Rows 7 to 18 hold the twelve entries of a page, and a
// rule of 65 characters marks the first page while later ones have 63, which is how the tests tell
// which page is showing. Only the last page drawn can be checked, so the keys decide where a
// listing stops. The closing tests call the date, time and ordering functions directly, without a
// screen.
ScoreRecord Player(int n, int32_t score) {
  char name[16];
  std::snprintf(name, sizeof name, "Player %03d", n);
  return ScoreRecord{name, score, 3, 5, 3, 1997, 0, 7};
}

// Starts with '-' and alternates, so an odd length also ends with '-'.
std::string Rule(int length) {
  std::string rule;
  for (int i = 0; i < length; ++i) rule += i % 2 == 0 ? '-' : '=';
  return rule;
}

class GameHighScoresTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    link = UseDrainingLink();
    GoRemote(true);
    ResetIdleTimer();
  }

  void Show(const std::vector<ScoreRecord>& records, const std::string& keys) {
    WriteFile("scores.dat", ScoreBytes(records));
    // The keys are queued before the listing starts; one that is left over means there were fewer
    // pauses than the test expects.
    link->Type(keys);
    ShowHighScores();
    EXPECT_TRUE(link->incoming.empty()) << "keys left over";
  }

  // Row text counts from 0, so offset 8 is screen column 9; a name such as "Player 001" is exactly
  // 10 characters long.
  std::string NameOnRow(int row) { return Row(row).substr(8, 10); }
  std::string ScoreOnRow(int row) { return Row(row).substr(37, 5); }

  // Rules: the long one (65 characters) heads the first page only.
  bool LongRuleAtTop() { return Row(5).substr(7, 65) == Rule(65); }
  // The two blanks matter: the first 63 characters of the long rule look the same, and only the
  // blanks tell the two apart.
  bool ShortRuleAt(int row) { return Row(row).substr(7, 65) == Rule(63) + "  "; }
};

std::vector<ScoreRecord> Ascending(int count) {
  std::vector<ScoreRecord> records;
  // Scores rise with the number, so the listing runs against the file order and player n has 10 *
  // n points.
  for (int n = 1; n <= count; ++n) records.push_back(Player(n, 10 * n));
  return records;
}

TEST_F(GameHighScoresTest, FirstPageHoldsTwelveHighestAndQuitReturnsAtOnce) {
  Show(Ascending(13), "q");
  EXPECT_EQ(Row(4).substr(8, 56), "Player Name                  Score       Date       Time");
  EXPECT_TRUE(LongRuleAtTop());
  // Row 7 shows player 20 - 7 = 13 and row 18 player 2; player 1 is left for the second page.
  for (int row = 7; row <= 18; ++row) EXPECT_EQ(NameOnRow(row), Player(20 - row, 0).Name) << row;
  EXPECT_EQ(ScoreOnRow(7), "130  ");
  EXPECT_TRUE(ShortRuleAt(20));
  EXPECT_EQ(Row(23).substr(32, 17), "(N)ext  / (Q)uit:");
}

TEST_F(GameHighScoresTest, ThirteenthScoreOpensTheSecondPageWithItsColumns) {
  // "n" turns the page and Enter answers the pause after the last one.
  Show(Ascending(13), "n" "\r");
  EXPECT_FALSE(LongRuleAtTop());
  EXPECT_TRUE(ShortRuleAt(5));
  EXPECT_TRUE(ShortRuleAt(20));
  EXPECT_EQ(Row(7).substr(8, 64), "Player 001                   10          03/05/1997 12:07 AM    ");
  EXPECT_EQ(Row(8).substr(8, 64), std::string(64, ' '));
  // Cells count from 1, so columns 9, 38, 50 and 61 are the first characters of name, score, date
  // and time.
  EXPECT_EQ(CellColour(9, 7), 10);
  EXPECT_EQ(CellColour(38, 7), 9);
  EXPECT_EQ(CellColour(50, 7), 11);
  EXPECT_EQ(CellColour(61, 7), 14);
}

TEST_F(GameHighScoresTest, OtherKeysAtThePauseAreIgnored) {
  // The "x" and the Escape must be swallowed without turning the page or leaving; the capital Q
  // then quits.
  Show(Ascending(13), "x\x1b" "Q");
  EXPECT_TRUE(LongRuleAtTop()) << "still on the first page";
  EXPECT_EQ(ScoreOnRow(7), "130  ");
}

TEST_F(GameHighScoresTest, EqualScoresListTheLaterRecordFirst) {
  Show({Player(1, 50), Player(2, 50), Player(3, 70), Player(4, 50), Player(5, -3), Player(6, 0), Player(7, 1)}, "\r");
  // Player 3 leads with 70. The three scores of 50 follow from the end of the file forwards, 4, 2,
  // 1, and player 7 with 1 point comes last.
  const int order[] = {3, 4, 2, 1, 7};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(NameOnRow(7 + i), Player(order[i], 0).Name) << i;
  EXPECT_EQ(Row(12).substr(8, 60), std::string(60, ' ')) << "scores of 0 or less are not listed";
}

TEST_F(GameHighScoresTest, ScoresOfZeroOrLessStillTakeTheirRows) {
  std::vector<ScoreRecord> records = Ascending(12);
  // The 0 sorts behind the twelve real scores and becomes the thirteenth entry: it opens a second
  // page, but its row stays blank.
  records.push_back(Player(13, 0));
  Show(records, "n" "\r");
  EXPECT_TRUE(ShortRuleAt(5)) << "the thirteenth row brought up a second page";
  EXPECT_EQ(Row(7).substr(8, 60), std::string(60, ' '));
}

TEST_F(GameHighScoresTest, EveryRecordIsListedBeyondAHundredAndFifty) {
  // 200 records make 16 full pages of 12 and a last one of 8, so 16 keys lead to page 17, where
  // rows 7 to 14 show players 8 down to 1.
  Show(Ascending(200), std::string(16, 'N') + "\r");
  for (int row = 7; row <= 14; ++row) EXPECT_EQ(NameOnRow(row), Player(15 - row, 0).Name) << row;
  EXPECT_EQ(NameOnRow(15), std::string(10, ' '));
}

TEST_F(GameHighScoresTest, EmptyScoreFileShowsOnlyTheFrameOfTheTable) {
  Show({}, "\r");
  EXPECT_TRUE(LongRuleAtTop());
  EXPECT_TRUE(ShortRuleAt(20));
  for (int row = 7; row <= 18; ++row) EXPECT_EQ(Row(row).substr(8, 60), std::string(60, ' ')) << row;
}

TEST_F(GameHighScoresTest, MissingScoreFileIsARunTimeError) { EXPECT_THROW(ShowHighScores(), RunTimeError); }

TEST(GameHighScoreColumns, DateAndTwelveHourTime) {
  struct Case {
    uint16_t day, month, year, hour, minute;
    // The date ends in a blank, and a year of 0 is shown with two digits, which makes that date
    // two characters shorter.
    const char* date;
    // Hours 0 and 12 both show as 12, with AM and PM; 13 becomes 1, and an hour of one digit gets
    // a leading blank.
    const char* time;
  } cases[] = {
      {5, 3, 1997, 0, 7, "03/05/1997 ", "12:07 AM"},  {5, 3, 1997, 9, 5, "03/05/1997 ", " 9:05 AM"},
      {5, 3, 1997, 11, 59, "03/05/1997 ", "11:59 AM"}, {5, 3, 1997, 12, 7, "03/05/1997 ", "12:07 PM"},
      {5, 3, 1997, 13, 7, "03/05/1997 ", " 1:07 PM"},  {25, 12, 0, 23, 0, "12/25/00 ", "11:00 PM"},
  };
  for (const Case& c : cases) {
    ScoreRecord record{"x", 1, 0, c.day, c.month, c.year, c.hour, c.minute};
    EXPECT_EQ(ListingDate(record), c.date);
    EXPECT_EQ(ListingTime(record), c.time) << c.hour;
  }
}

TEST(GameHighScoreColumns, OrderIsStableFromTheEndOfTheFile) {
  std::vector<ScoreRecord> records;
  // 70000 does not fit in 16 bits, so it comes first only if the scores are compared at their full
  // width.
  const int32_t scores[] = {5, 9, 5, -1, 9, 0, 5, 70000};
  for (int i = 0; i < 8; ++i) records.push_back(Player(i, scores[i]));
  std::vector<ScoreRecord> ordered = HighScoreOrder(records);
  // Equal scores keep the order they have when the file is read backwards: the 9s give 4, 1 and
  // the 5s give 6, 2, 0. Unlike the screen, the order keeps the 0 and the -1, at the end.
  const int expected[] = {7, 4, 1, 6, 2, 0, 5, 3};
  ASSERT_EQ(ordered.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ordered[static_cast<size_t>(i)].Name, Player(expected[i], 0).Name) << i;
}

}  // namespace
