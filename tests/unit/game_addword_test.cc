// A caller adds a word by keys from the link: what reaches "words.dat", what reaches
// the word log, and that no empty word file is ever left behind.

#include <filesystem>
#include <optional>

#include "door/doorstate.h"
#include "door/input.h"
#include "game/addword.h"
#include "game/gamesession.h"
#include "tests/support/door_fixture.h"
#include "tests/support/game_files.h"

namespace {

// Queues a caller's keys on a draining link, runs AddWord on them and compares words.dat and
// words.log in the work directory, byte for byte, with what is expected. The fixture sets up a
// remote session with adding words switched on and a log path, and a run must use up its keys, so
// a dialogue that ends early is noticed. Expected word files are built by WordBytes, and expected
// log lines from the two constants here, which match only while the session's clock stands at
// 09:05:00 on that day.
const std::string kStamp = "Thu Dec 25 1997 09:05:00 - ";
const std::string kLogHeading = "\r\n" + std::string(31, ' ') + "Quib's Hangman v1.3\r\n\r\n";

class GameAddWordTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    link = UseDrainingLink();
    GoRemote(true);
    ResetIdleTimer();
    Door.UserName = "Ann Other";
    Door.ProgramName = "Quib's Hangman v1.3";
    Game.Config.AddWordEnabled = true;
    Game.Config.LogPath = "words.log";
  }

  void Run(const std::string& keys) {
    link->Type(keys);
    AddWord();
    EXPECT_TRUE(link->incoming.empty()) << "keys left over: the dialogue ended early";
  }
};

TEST_F(GameAddWordTest, SavedWordIsStoredInCapitalsWithItsHintAsTyped) {
  struct Case {
    // Enter alone accepts the save, and an "n" followed by "y" before the Enter still saves, so
    // the last answer counts.
    const char* keys;  // word, hint, then the answers to "Save?"
    WordRecord stored;
  } cases[] = {
      {"cat\ra small pet\r" "\r", {"CAT", "a small pet"}},
      {"abcdefghijklmno\rpets!\r" "\r", {"ABCDEFGHIJKLMNO", "pets!"}},
      {"Dog\r|12loyal|07 friend\r" "n" "y" "\r", {"DOG", "|12loyal|07 friend"}},
  };
  for (const Case& c : cases) {
    // AddWord appends to a word file it finds, so a file left by the previous case would put a
    // second record in front of the expected one.
    std::filesystem::remove("words.dat");
    Run(c.keys);
    EXPECT_EQ(ReadFile("words.dat"), WordBytes({c.stored})) << c.keys;
  }
  EXPECT_EQ(Row(14).substr(2, 17), "You entered: DOG.");
  EXPECT_EQ(Row(15).substr(2, 28), "With a hint of: loyal friend");
  // The hint line starts in column 3 and its label takes 16 characters, so "loyal" fills columns
  // 19 to 23 and the "f" of "friend" stands in column 25.
  EXPECT_EQ(CellColour(19, 15), 12) << "the hint's pipe codes are colours";
  EXPECT_EQ(CellColour(25, 15), 7);
}

TEST_F(GameAddWordTest, WordGoesAfterTheExistingOnesAndIntoTheLog) {
  std::string before = WordBytes({{"OWL", "wise bird"}, {"EMU", "big bird"}});
  WriteFile("words.dat", before);
  Run("hen\regg layer\r\r");
  EXPECT_EQ(ReadFile("words.dat"), before + WordBytes({{"HEN", "egg layer"}}));
  EXPECT_EQ(ReadFile("words.log"), kLogHeading + kStamp + "Ann Other Added word: HEN\r\n" + kStamp +
                                       "With a hint of: egg layer\r\n");
}

TEST_F(GameAddWordTest, WordWithOtherThanLettersIsRejectedAndLoggedUpperCased) {
  struct Case {
    const char* typed;
    const char* logged;
  } cases[] = {{"ab-c", "AB-C"}, {"r2 d2", "R2 D2"}};
  std::string log = kLogHeading;
  for (const Case& c : cases) {
    // One Enter is enough here: a rejected word ends the dialogue before a hint is asked for. The
    // log is kept between the cases, so the heading is expected once only.
    Run(std::string(c.typed) + "\r");
    EXPECT_EQ(Row(12).substr(2, 48), "You may only use the letters A - Z in your word.") << c.typed;
    log += kStamp + "Ann Other Attempted to add word: " + c.logged + "\r\n" + kStamp + "Word not accepted.\r\n";
  }
  EXPECT_EQ(ReadFile("words.log"), log);
  EXPECT_FALSE(std::filesystem::exists("words.dat"));
}

TEST_F(GameAddWordTest, LeavingWithoutASaveLeavesNoEmptyWordFile) {
  const std::string oneWord = WordBytes({{"OWL", "wise bird"}});
  struct Case {
    const char* what;
    std::optional<std::string> before;  // nullopt: no word file
    const char* keys;
  } cases[] = {
      {"word too short", std::nullopt, "ab\r"},
      {"nothing typed", std::nullopt, "\r"},
      {"hint too short", std::nullopt, "cat\rpets\r"},
      {"answered No", std::nullopt, "cat\ra small pet\r" "n\r" "\r"},
      {"an empty word file goes", std::string(), "ab\r"},
      {"a torn record alone goes", std::string(20, 'w'), "cat\ra small pet\r" "n\r" "\r"},
      {"a word file with words stays as it was", oneWord, "cat\ra small pet\r" "n\r" "\r"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("words.dat");
    if (c.before) WriteFile("words.dat", *c.before);
    Run(c.keys);
    // The file survives only if it holds at least one whole record; the 20-byte torn one counts as
    // empty.
    bool keeps = c.before && c.before->size() >= kWordRecordSize;
    EXPECT_EQ(std::filesystem::exists("words.dat"), keeps) << c.what;
    if (keeps) {
      EXPECT_EQ(ReadFile("words.dat"), *c.before) << c.what;
    }
  }
  EXPECT_EQ(Row(18).substr(2, 22), "You chose not to save.");
  EXPECT_FALSE(std::filesystem::exists("words.log")) << "only saves and rejected words are logged";
}

TEST_F(GameAddWordTest, LogSwitchedOffRecordsNothing) {
  Game.Config.LogPath = "NoNe";
  // One saved word and one rejected word, so both kinds of log entry are tried with the log off.
  Run("cat\ra small pet\r\r");
  Run("c4t\r");
  EXPECT_EQ(ReadFile("words.dat"), WordBytes({{"CAT", "a small pet"}}));
  EXPECT_FALSE(std::filesystem::exists("NoNe"));
  EXPECT_FALSE(std::filesystem::exists("words.log"));
}

TEST(GameIsLettersOnly, OnlyCapitalsAToZPass) {
  EXPECT_TRUE(IsLettersOnly("AZQ"));
  // '@' and '[' are the ASCII neighbours of 'A' and 'Z' and catch a range check that is off by
  // one; \x90 is negative where char is signed.
  for (const char* text : {"AbC", "A-Z", "A Z", "A1Z", "CAF\x90", "@BC", "AB[", "ABC\x7F"}) EXPECT_FALSE(IsLettersOnly(text)) << text;
}

}  // namespace
