// The game's data files: score records byte for byte in the flavour's layout, the
// caller's record at the start of a visit, merging a round into the score file
// (also when nodes save at once or a save is killed half-way), the game's
// configuration lines, and the word log.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "door/doorstate.h"
#include "game/gameconfig.h"
#include "game/gamesession.h"
#include "game/scorefile.h"
#include "game/wordfile.h"
#include "game/wordlog.h"
#include "platform/programend.h"
#include "tests/support/door_fixture.h"
#include "tests/support/game_files.h"

namespace {

// Checks the game's data files by writing known bytes to the work directory, calling the game's
// functions and comparing the bytes and the session state that result. LoadPlayerRecord and
// SaveScore work on scores.dat and share the global Door, which names the caller, and Game, which
// holds the plays left, the working record and the configuration; a visit loads the record first
// and saves after a round. Two tests fork processes that save into one file, to show that neither
// a kill nor parallel nodes lose points. The rest covers parsing of the configuration lines and
// the word log, whose time stamps come from the fixture's clock.
class GameDataTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    Door.UserName = "Ann Other";
    Door.ProgramName = "Quib's Hangman v1.3";
    Game.Config.PlaysPerDay = 5;
  }

  std::vector<ScoreRecord> StoredScores() { return ReadScoreFile(); }
};

// Takes three characters for each byte, two hex digits and a separator: "04 51 " gives 0x04 at i =
// 0 and 0x51 at i = 3. The bound i + 1 < size also accepts a last pair without its blank.
std::string Hex(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 3) bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return bytes;
}

// The default date and time are those the fixture's clock shows, and 3 is the PlaysLeft the merge
// tests set, so a record that SaveScore has just written can be given by name and score alone.
ScoreRecord Rec(std::string name, int32_t score, int16_t left = 3, uint16_t day = 25, uint16_t month = 12,
                uint16_t year = 1997, uint16_t hour = 9, uint16_t minute = 5) {
  return ScoreRecord{std::move(name), score, left, day, month, year, hour, minute};
}

std::string Encoded(const ScoreRecord& record) { return ScoreBytes({record}); }

// ---- Record layout -------------------------------------------------------------

TEST(GameScoreRecord, BytesAreExactForTheFlavour) {
  ScoreRecord record = Rec("QUIB", -2, -1, 25, 12, 1997, 9, 5);
  // The name field is 26 bytes: a length byte, then 25 character bytes filled up with zeros. Here
  // 5 bytes are given and 21 zeros follow.
  std::string name = Hex("04 51 55 49 42 ") + std::string(21, '\0');
  // Numbers are little-endian, so CD 07 is 0x07CD, the year 1997. With OS/2 all seven numbers take
  // 4 bytes, 26 + 28 = 54; otherwise only the score does and the other six take 2, 26 + 4 + 12 =
  // 42.
  std::string numbers = kOs2Build ? Hex("FE FF FF FF FF FF FF FF 19 00 00 00 0C 00 00 00 CD 07 00 00 09 00 00 00 05 00 00 00 ")
                                  : Hex("FE FF FF FF FF FF 19 00 0C 00 CD 07 09 00 05 00 ");
  EXPECT_EQ(kScoreRecordSize, kOs2Build ? 54u : 42u);
  EXPECT_EQ(Encoded(record), name + numbers);
}

TEST(GameScoreRecord, DecodingReadsBackWhatWasEncoded) {
  // The records cover an empty name, a name that fills all 25 characters and both ends of the
  // 16-bit range, for the score as well as for the plays left.
  for (const ScoreRecord& record : {Rec("", 0, 0, 0, 0, 0, 0, 0), Rec("Zed", 32767, -32768, 31, 1, 2024, 23, 59),
                                    Rec(std::string(25, 'x'), -32768, 5, 1, 12, 1997, 0, 0)}) {
    std::string bytes = Encoded(record);
    EXPECT_EQ(DecodeScoreRecord(reinterpret_cast<const unsigned char*>(bytes.data())), record) << record.Name;
  }
}

TEST(GameScoreRecord, NameIsCutTo25AndABadLengthByteIsClamped) {
  std::string bytes = Encoded(Rec(std::string(30, 'N'), 1));
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 25);
  bytes[0] = static_cast<char>(200);  // a length byte past the capacity
  bytes[26 - 1] = 'Z';                // the last character byte
  // The characters lie at offsets 1 to 25, so a length of 200 clamped to 25 must still reach the
  // 'Z' at offset 25, and must not run on into the score bytes.
  ScoreRecord decoded = DecodeScoreRecord(reinterpret_cast<const unsigned char*>(bytes.data()));
  EXPECT_EQ(decoded.Name, std::string(24, 'N') + "Z");
  EXPECT_EQ(decoded.Score, 1);
}

TEST_F(GameDataTest, ReadingIgnoresATornLastRecordAndFailsOnAMissingFile) {
  // The tail is one byte short of a record, the longest piece that must still be ignored.
  WriteFile("scores.dat", ScoreBytes({Rec("A", 1), Rec("B", 2)}) + std::string(kScoreRecordSize - 1, 'x'));
  std::vector<ScoreRecord> records = ReadScoreFile();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], Rec("B", 2));
  std::filesystem::remove("scores.dat");
  EXPECT_THROW(ReadScoreFile(), RunTimeError);
}

// ---- The caller's record at the start of a visit ----------------------------------

TEST_F(GameDataTest, MissingOrEmptyScoreFileGetsAFreshRecordForTheCaller) {
  for (bool fileExists : {false, true}) {
    std::filesystem::remove("scores.dat");
    if (fileExists) WriteFile("scores.dat", "");
    // A value that LoadPlayerRecord has to overwrite; without it the 5 left by the first pass
    // would let the second one succeed unnoticed.
    Game.PlaysLeft = 99;
    LoadPlayerRecord();
    // A fresh record has an all-zero date, which matches no real day, so a caller who leaves
    // without playing gets the full number of plays at the next visit too.
    ScoreRecord fresh = Rec("Ann Other", 0, 5, 0, 0, 0, 0, 0);
    EXPECT_EQ(ReadFile("scores.dat"), Encoded(fresh)) << fileExists;
    EXPECT_EQ(Game.WorkingRecord, fresh);
    EXPECT_EQ(Game.PlaysLeft, 5);
  }
}

TEST_F(GameDataTest, PlaysLeftAtTheStartDependsOnTheStoredDate) {
  struct Case {
    const char* what;
    uint16_t day, month, year;
    int16_t stored;
    // PlaysPerDay is 5, so an expected 5 means the stored count was replaced. All of day, month
    // and year must match for a count to be kept, and even then -5 is replaced while 0 and -1
    // stay.
    int16_t expected;
  } cases[] = {
      {"today keeps its count", 25, 12, 1997, 2, 2},
      {"today's zero stays zero", 25, 12, 1997, 0, 0},
      {"today's -1 stays", 25, 12, 1997, -1, -1},
      {"today's -5 is reset", 25, 12, 1997, -5, 5},
      {"yesterday", 24, 12, 1997, 2, 5},
      {"same day, other month", 25, 11, 1997, 2, 5},
      {"same day, other year", 25, 12, 1996, 2, 5},
  };
  for (const Case& c : cases) {
    ScoreRecord mine = Rec("Ann Other", 40, c.stored, c.day, c.month, c.year, 8, 0);
    // "Ann" is only the beginning of the caller's name and must not match; the second "Ann Other"
    // shows that the search stops at the first hit.
    std::string before = ScoreBytes({Rec("Ann", 7), mine, Rec("Ann Other", 99)});
    WriteFile("scores.dat", before);
    LoadPlayerRecord();
    EXPECT_EQ(Game.PlaysLeft, c.expected) << c.what;
    EXPECT_EQ(Game.WorkingRecord, mine) << c.what << ": the first record with the exact key";
    EXPECT_EQ(ReadFile("scores.dat"), before) << c.what << ": a found record changes nothing";
  }
}

TEST_F(GameDataTest, UnknownCallerIsAppendedAfterTheLastWholeRecordAndLeftoverStagingGoes) {
  // Names that differ only in case or by a trailing blank belong to other players, so the caller
  // is still unknown. The new record starts where the last whole one ends and thereby overwrites
  // the four torn bytes.
  std::string others = ScoreBytes({Rec("ann other", 7), Rec("Ann Other ", 8)});
  WriteFile("scores.dat", others + "torn");
  WriteFile("temp.$$$", "left by a save that was cut short");
  LoadPlayerRecord();
  EXPECT_EQ(ReadFile("scores.dat"), others + Encoded(Rec("Ann Other", 0, 5, 0, 0, 0, 0, 0)));
  EXPECT_FALSE(std::filesystem::exists("temp.$$$"));
  EXPECT_EQ(Game.PlaysLeft, 5);
}

TEST_F(GameDataTest, LongUserNameIsStoredAs25AndFoundAgain) {
  Door.UserName = "Bartholomew Quentin Fairweath";  // 29 characters
  ASSERT_GT(Door.UserName.size(), 25u);
  LoadPlayerRecord();
  Game.PlaysLeft = 4;
  // A win without a miss earns 5 extra points, so 6 becomes the 11 expected below.
  SaveScore(6, 0);
  // Clearing the session stands for a new visit: what is checked afterwards can come only from the
  // file. PlaysPerDay is cleared with it and has to be set again.
  Game = GameSession{};
  Game.Config.PlaysPerDay = 5;
  LoadPlayerRecord();
  EXPECT_EQ(Game.WorkingRecord.Name, "Bartholomew Quentin Fairw");
  EXPECT_EQ(Game.WorkingRecord.Score, 11);
  // The stored 4 instead of a fresh 5 shows that the full name found its shortened record; a
  // failed match would also have appended a second record.
  EXPECT_EQ(Game.PlaysLeft, 4);
  EXPECT_EQ(StoredScores().size(), 1u);
}

// ---- Merging a round into the score file ------------------------------------------

TEST_F(GameDataTest, SaveMergesTheRoundIntoTheScoreFile) {
  struct Case {
    const char* what;
    std::optional<std::vector<ScoreRecord>> before;  // nullopt: no file
    // The points go onto the stored score, with 5 more for a win with no misses: 10 + 7 + 5 = 22
    // in the first case, 10 + 5 = 15 in the second.
    int16_t points, misses;
    // With several records of the caller, the round's points count once for each of them: 5 + 2 +
    // 4 + 2 = 13. Where the first one holds -10, the negative sum of -9 is dropped and 4 + 1 = 5
    // remains. At the 16-bit limit, 32767 + 1 becomes -32768.
    std::vector<ScoreRecord> after;
  } cases[] = {
      {"won without a miss: points + 5", std::vector{Rec("Ann Other", 10, 1, 1, 1, 1990, 0, 0)}, 7, 0,
       {Rec("Ann Other", 22)}},
      {"won with misses: points only", std::vector{Rec("Ann Other", 10)}, 5, 2, {Rec("Ann Other", 15)}},
      {"lost: score kept, date and plays rewritten", std::vector{Rec("Ann Other", 10, 9, 1, 1, 1990, 0, 0)}, 0, 7,
       {Rec("Ann Other", 10)}},
      {"scores wrap at 16 bits", std::vector{Rec("Ann Other", 32767)}, 1, 1, {Rec("Ann Other", -32768)}},
      {"others keep their order, zero scores of others drop, the caller goes last",
       std::vector{Rec("A", 5), Rec("Ann Other", 1), Rec("B", 0), Rec("C", -4)}, 2, 1,
       {Rec("A", 5), Rec("C", -4), Rec("Ann Other", 3)}},
      {"the caller's record is written even scoring 0", std::vector{Rec("A", 5)}, 0, 7,
       {Rec("A", 5), Rec("Ann Other", 0)}},
      {"several records of the caller collapse into one", std::vector{Rec("Ann Other", 5), Rec("B", 3), Rec("Ann Other", 4)},
       2, 1, {Rec("B", 3), Rec("Ann Other", 13)}},
      {"a negative running total starts again from 0", std::vector{Rec("Ann Other", -10), Rec("Ann Other", 4)}, 1, 1,
       {Rec("Ann Other", 5)}},
      {"no file: created with the scoring record", std::nullopt, 3, 1, {Rec("Ann Other", 3)}},
      {"no file: created empty for a round scoring 0", std::nullopt, 0, 7, {}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("scores.dat");
    if (c.before) WriteFile("scores.dat", ScoreBytes(*c.before));
    // SaveScore stores this count in the caller's record, which is why an old 9 or 1 turns into
    // the 3 that Rec fills in.
    Game.PlaysLeft = 3;
    SaveScore(c.points, c.misses);
    ASSERT_TRUE(std::filesystem::exists("scores.dat")) << c.what;
    EXPECT_EQ(ReadFile("scores.dat"), ScoreBytes(c.after)) << c.what;
    EXPECT_FALSE(std::filesystem::exists("temp.$$$")) << c.what;
    // The round that scores 0 without a file leaves no records, and back() on an empty vector is
    // undefined.
    if (!c.after.empty()) {
      EXPECT_EQ(Game.WorkingRecord, c.after.back()) << c.what;
    }
  }
}

TEST_F(GameDataTest, WrappedScoreIsStoredSignExtended) {
  WriteFile("scores.dat", Encoded(Rec("Ann Other", 32767)));
  SaveScore(1, 1);
  // The score follows the 26-byte name field. The sum wraps at 16 bits but is stored in 32, so
  // -32768 is 0xFFFF8000, low byte first.
  EXPECT_EQ(ReadFile("scores.dat").substr(26, 4), Hex("00 80 FF FF "));
}

TEST_F(GameDataTest, OtherPlayersRecordsAreCopiedByteForByte) {
  std::string other = Encoded(Rec("Bo", 12));
  // "Bo" uses offsets 1 and 2 only, so the 'G' at offset 5 is lost if the record is decoded and
  // encoded again. The last byte is the top of the minute field and gives a value no clock has; it
  // must be copied as well.
  other[5] = 'G';  // bytes past the name's length carry no meaning, but stay
  other[kScoreRecordSize - 1] = '\x7F';
  WriteFile("scores.dat", other);
  Game.PlaysLeft = 3;
  SaveScore(2, 1);
  EXPECT_EQ(ReadFile("scores.dat"), other + Encoded(Rec("Ann Other", 2)));
}

// Every save is acknowledged through a pipe; the saver is killed at varying moments.
// Whatever the moment, the score file is whole, keeps the other player, and holds
// every acknowledged save (plus at most the one in flight).
TEST_F(GameDataTest, SaverKilledMidSaveLeavesAWholeScoreFile) {
  WriteFile("scores.dat", Encoded(Rec("Other", 77)));
  int32_t score = 0;
  for (int attempt = 0; attempt < 25; ++attempt) {
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(acks[0]);
      // The fork has its own copy of Door, so the parent goes on as the fixture's caller.
      Door.UserName = "Crash";
      try {
        for (;;) {
          // One miss rules out the extra 5 points, so each save is worth exactly one point and the
          // score counts the saves.
          SaveScore(1, 1);
          // The byte is sent only after SaveScore has returned, so every byte the parent reads
          // stands for a save that must be in the file.
          if (write(acks[1], "x", 1) != 1) _exit(3);
        }
      } catch (const RunTimeError&) {
        // _exit leaves at once, without the exit handlers and buffered output that the child
        // inherited from the test program.
        _exit(2);
      }
    }
    // The parent must give up its own write end, or the draining read further down would never see
    // the end of the pipe and would wait for ever.
    close(acks[1]);
    char buf[64];
    // Waits for 1 to 6 saves, depending on the attempt, so that the kill comes after at least one
    // finished save and the "Crash" record must exist.
    size_t acknowledged = 0, wanted = 1 + static_cast<size_t>(attempt % 6);
    while (acknowledged < wanted) {
      ssize_t got = read(acks[0], buf, 1);
      ASSERT_EQ(got, 1);
      ++acknowledged;
    }
    // The delay runs from 0 to 899 microseconds: attempt 6 waits 822, attempt 7 waits 959 - 900 =
    // 59.
    usleep(static_cast<useconds_t>((attempt * 137) % 900));  // spreads the kill over a save
    kill(pid, SIGKILL);
    int status = 0;
    // The child has to be gone before the file is read, or a save could still change it during the
    // checks.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself: " << status;
    // Collects the acknowledgements sent between the last read and the kill. With the child dead
    // no write end is open, so read returns 0 after the last byte.
    for (ssize_t got; (got = read(acks[0], buf, sizeof buf)) > 0;) acknowledged += static_cast<size_t>(got);
    close(acks[0]);

    std::string bytes = ReadFile("scores.dat");
    ASSERT_EQ(bytes.size() % kScoreRecordSize, 0u) << "attempt " << attempt;
    std::vector<ScoreRecord> records = ReadScoreFile();
    ASSERT_EQ(records.size(), 2u) << "attempt " << attempt;
    EXPECT_EQ(records[0], Rec("Other", 77));
    ASSERT_EQ(records[1].Name, "Crash");
    // The score may be one above the acknowledged count, when the kill falls between the end of a
    // save and its byte in the pipe. A lower score means a lost save, a higher one a point counted
    // twice.
    EXPECT_GE(records[1].Score, score + static_cast<int32_t>(acknowledged)) << "attempt " << attempt;
    EXPECT_LE(records[1].Score, score + static_cast<int32_t>(acknowledged) + 1) << "attempt " << attempt;
    // The file is carried over to the next attempt, so the stored score, including a save that was
    // not acknowledged, is the new starting point.
    score = records[1].Score;
  }
  // This runs as the fixture's caller and appends a record for that name, so it has to come after
  // the record counts above.
  LoadPlayerRecord();  // the next visit clears any staging file the kill left
  EXPECT_FALSE(std::filesystem::exists("temp.$$$"));
}

// Two nodes play hundreds of rounds at once while a third keeps starting visits
// (which deletes leftover staging files and appends a fresh record): no point is lost.
TEST_F(GameDataTest, NodesSavingAtOnceLoseNoPoint) {
  constexpr int kRounds = 200;
  WriteFile("scores.dat", Encoded(Rec("Other", 77)));
  auto node = [](const char* name, bool saves) {
    pid_t pid = fork();
    // Only the parent returns from here, with the child's pid or with -1 if the fork failed; the
    // child runs on and leaves through _exit.
    if (pid != 0) return pid;
    Door.UserName = name;
    try {
      LoadPlayerRecord();
      for (int i = 0; i < kRounds; ++i) {
        if (saves) {
          SaveScore(1, 1);
        } else {
          // The visitor's record scores 0, so a save by another node drops it and the next visit
          // appends it again. That keeps appends running against the saves, and it is why the
          // visitor's record is not checked at the end.
          LoadPlayerRecord();
        }
      }
    } catch (const RunTimeError&) {
      _exit(2);
    }
    _exit(0);
  };
  // All three processes are started while the array is filled, before the first wait, so they run
  // side by side.
  pid_t pids[] = {node("Alpha", true), node("Bravo", true), node("Visitor", false)};
  for (pid_t pid : pids) {
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit status of 2 means that a node ran into a RunTimeError; a status other than 0 fails
    // the test even if the scores add up.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  ASSERT_EQ(ReadFile("scores.dat").size() % kScoreRecordSize, 0u);
  std::vector<ScoreRecord> records = ReadScoreFile();
  auto scoreOf = [&records](const std::string& name) {
    // Counts the matches, because two records under one name would hide a lost merge; a name that
    // is missing gives 0 and fails the comparison with its expected score.
    int found = 0;
    int32_t score = 0;
    for (const ScoreRecord& r : records)
      if (r.Name == name) ++found, score = r.Score;
    EXPECT_LE(found, 1) << name;
    return score;
  };
  EXPECT_EQ(scoreOf("Other"), 77);
  EXPECT_EQ(scoreOf("Alpha"), kRounds);
  EXPECT_EQ(scoreOf("Bravo"), kRounds);
}

// ---- Configuration lines 6 to 8 -----------------------------------------------------

std::string Config(const std::vector<std::string>& gameLines, const char* lineEnd = "\r\n") {
  std::string text;
  for (const char* line : {"Quib's Place", "Tam Reddish", "LOCAL", "0", ""}) text += std::string(line) + lineEnd;
  for (const std::string& line : gameLines) text += line + lineEnd;
  return text;
}

TEST(GameConfigLines, AreReadAsTheGameReadsThem) {
  struct Case {
    const char* what;
    std::string text;
    // Only a line that is exactly "TRUE" switches it on; other case, a trailing blank or a further
    // character leaves it off.
    bool addWord;
    int16_t playsPerDay;
    // The path is the whole next line, with or without a line end, and is empty if the file is
    // over. A \x1A ends the text, so the "junk" behind it is not read.
    std::string logPath;
  } cases[] = {
      {"all three", Config({"TRUE", "3", "words.log"}), true, 3, "words.log"},
      {"LF line ends", Config({"TRUE", "3", "words.log"}, "\n"), true, 3, "words.log"},
      {"lower case true", Config({"true", "3", "x"}), false, 3, "x"},
      {"mixed case", Config({"True", "3", "x"}), false, 3, "x"},
      {"trailing blank", Config({"TRUE ", "3", "x"}), false, 3, "x"},
      {"a fifth character", Config({"TRUEX", "3", "x"}), false, 3, "x"},
      {"empty line 6", Config({"", "3", "x"}), false, 3, "x"},
      {"no limit", Config({"FALSE", "-1", "NONE"}), false, -1, "NONE"},
      {"blanks around the number, rest of line skipped", Config({"TRUE", "  7  rounds", "log"}), true, 7, "log"},
      {"blank line 7 takes its number from line 8", Config({"TRUE", "", "4", "after.log"}), true, 4, "after.log"},
      {"file ends after line 6", Config({"TRUE"}), true, 0, ""},
      {"file ends after line 7", Config({"TRUE", "2"}), true, 2, ""},
      {"no line end at the very end", Config({"TRUE", "2"}) + "last.log", true, 2, "last.log"},
      {"a long log path kept whole", Config({"TRUE", "1", std::string(100, 'p')}), true, 1, std::string(100, 'p')},
      {"DOS end-of-file mark", Config({"TRUE", "6", "dos.log"}) + "\x1A" + "junk", true, 6, "dos.log"},
  };
  for (const Case& c : cases) {
    GameConfig config = ParseGameConfig(c.text);
    EXPECT_EQ(config.AddWordEnabled, c.addWord) << c.what;
    EXPECT_EQ(config.PlaysPerDay, c.playsPerDay) << c.what;
    EXPECT_EQ(config.LogPath, c.logPath) << c.what;
  }
}

TEST(GameConfigLines, NumberThatIsNotANumberIsRunTimeError106) {
  for (const std::string& text : {Config({"TRUE", "3x", "log"}), Config({"TRUE", "many", "log"}),
                                  Config({"TRUE", "", "c:\\bbs\\words.log"}), Config({"TRUE", "40000", "log"})}) {
    try {
      ParseGameConfig(text);
      ADD_FAILURE() << "no error for " << text;
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, kInvalidNumericFormat);
    }
  }
}

TEST_F(GameDataTest, ConfigurationFileIsFoundUnderAnyCase) {
  Door.ConfigFileName = "brogh.cfg";
  WriteFile("BROGH.CFG", Config({"TRUE", "9", "hang.log"}));
  ReadGameConfig();
  EXPECT_TRUE(Game.Config.AddWordEnabled);
  EXPECT_EQ(Game.Config.PlaysPerDay, 9);
  EXPECT_EQ(Game.Config.LogPath, "hang.log");
}

// ---- Word log -----------------------------------------------------------------------

TEST_F(GameDataTest, LogStampHasTheExactFormat) {
  struct Case {
    // The fields run year, month, day, weekday, hour, minute, second, with weekday 0 for Sunday.
    // In the stamp the day has no leading zero, while hour, minute and second always have two
    // digits.
    LocalTime time;
    const char* stamp;
  } cases[] = {
      {{1997, 12, 25, 4, 9, 5, 0}, "Thu Dec 25 1997 09:05:00 - "},
      {{2023, 1, 1, 0, 23, 59, 7}, "Sun Jan 1 2023 23:59:07 - "},
      {{2000, 2, 29, 2, 0, 0, 0}, "Tue Feb 29 2000 00:00:00 - "},
      {{1999, 7, 3, 6, 12, 30, 45}, "Sat Jul 3 1999 12:30:45 - "},
  };
  for (const Case& c : cases) {
    clock = c.time;
    EXPECT_EQ(LogStamp(), c.stamp);
  }
}

TEST_F(GameDataTest, NewLogGetsTheHeadingOnceAndCrLfLineEnds) {
  Game.Config.LogPath = "words.log";
  AppendWordLog("first", "second");
  // The second call finds the file already there, so it must add its two lines without another
  // heading.
  AppendWordLog("third", "fourth");
  std::string heading = "\r\n" + std::string(31, ' ') + "Quib's Hangman v1.3\r\n\r\n";
  EXPECT_EQ(ReadFile("words.log"), heading + "first\r\nsecond\r\nthird\r\nfourth\r\n");
}

TEST_F(GameDataTest, ExistingLogGetsNoHeadingAndIsFoundUnderAnyCase) {
  WriteFile("WORDS.LOG", "old\r\n");
  Game.Config.LogPath = "words.log";
  AppendWordLog("a", "b");
  EXPECT_EQ(ReadFile("WORDS.LOG"), "old\r\na\r\nb\r\n");
  EXPECT_FALSE(std::filesystem::exists("words.log"));
}

TEST_F(GameDataTest, LogSwitchedOffWritesNothing) {
  for (const char* path : {"NONE", "none", "NoNe", ""}) {
    Game.Config.LogPath = path;
    AppendWordLog("a", "b");
  }
  // Checks the whole directory rather than one name, so a log file that was really called "none"
  // would be noticed too.
  EXPECT_TRUE(std::filesystem::is_empty(workDir));
}

// The word is saved by the time the log is written: a log that cannot be written is
// told to the sysop on the status line and the session goes on.
TEST_F(GameDataTest, LogThatCannotBeWrittenIsReportedNotFatal) {
  Game.Config.LogPath = "no-such-directory/words.log";
  EXPECT_NO_THROW(AppendWordLog("a", "b"));
  EXPECT_NE(Row(25).find("Can't write the word log \"no-such-directory/words.log\""), std::string::npos)
      << Row(25);
  // The report is for the local status line only; nothing may go out to the caller.
  EXPECT_EQ(link->sends, 0);
  EXPECT_FALSE(std::filesystem::exists("no-such-directory"));
}

// A BBS that runs the door headless keeps its standard error as a log: the report
// goes there too, one line naming the file and the reason.
TEST_F(GameDataTest, LogThatCannotBeWrittenIsReportedOnStandardErrorWhenThatIsALog) {
  Game.Config.LogPath = "no-such-directory/words.log";
  // Keeps a second descriptor for the real standard error, because dup2 below closes descriptor 2
  // before reusing it.
  int saved = dup(STDERR_FILENO);
  int log = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(log, 0);
  dup2(log, STDERR_FILENO);
  AppendWordLog("a", "b");
  // Standard error is put back before the comparison, so that a failure message reaches the
  // terminal and not the file under test.
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(log);
  EXPECT_EQ(ReadFile("stderr.txt"),
            "Quib's Hangman v1.3: Can't write the word log \"no-such-directory/words.log\": "
            "No such file or directory\n");
}

}  // namespace
