// A save walks the score file through a fixed buffer and copies the runs of records
// that stay: files much larger than the buffer, with the caller's records, other
// players scoring 0 and a torn tail on and around the buffer's edges, come out byte
// for byte as the merge rules say, whether the kernel copies the runs or they go
// through memory.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/doorstate.h"
#include "game/filebytes.h"
#include "game/gamesession.h"
#include "game/scorefile.h"
#include "platform/files.h"
#include "tests/support/door_fixture.h"
#include "tests/support/game_files.h"

namespace {

class SaveStream : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    Door.UserName = "Ann Other";
    Game.PlaysLeft = 3;
  }
};

ScoreRecord Player(size_t i, int32_t score) { return ScoreRecord{"Player " + std::to_string(i), score, 3, 1, 2, 1996, 8, 30}; }

// Records per buffer: the first record of each further buffer of the walk.
constexpr size_t kPerBuffer = kRecordBufferSize / kScoreRecordSize;

TEST_F(SaveStream, LargeFilesComeOutAsTheMergeRulesSay) {
  struct Case {
    const char* what;
    std::vector<size_t> mine;   // positions of the caller's records
    std::vector<size_t> zeros;  // positions of other players scoring 0
    size_t players;
    std::string tail;  // a torn record after the last whole one
  } cases[] = {
      {"caller in the middle of three buffers", {kPerBuffer + 7}, {}, 3 * kPerBuffer, ""},
      {"caller first and last of a buffer", {kPerBuffer - 1, kPerBuffer}, {}, 2 * kPerBuffer + 5, ""},
      {"zeros at every buffer edge", {0}, {kPerBuffer - 1, kPerBuffer, 2 * kPerBuffer - 1, 2 * kPerBuffer}, 3 * kPerBuffer, ""},
      {"caller missing, torn tail", {}, {17}, 2 * kPerBuffer + 1, "torn"},
      {"caller the very last record", {3 * kPerBuffer - 1}, {}, 3 * kPerBuffer, ""},
      {"exactly one buffer, caller first", {0}, {1}, kPerBuffer, ""},
  };
  for (const Case& c : cases) {
    std::vector<ScoreRecord> before, kept;
    int32_t total = 0;
    for (size_t i = 0; i < c.players; ++i) {
      bool mine = std::find(c.mine.begin(), c.mine.end(), i) != c.mine.end();
      bool zero = std::find(c.zeros.begin(), c.zeros.end(), i) != c.zeros.end();
      ScoreRecord record = mine ? ScoreRecord{"Ann Other", 10, 1, 1, 1, 1990, 0, 0} : Player(i, zero ? 0 : 1 + i % 500);
      before.push_back(record);
      if (mine) total += 10 + 4;  // the round's points go to each of the caller's records
      else if (!zero) kept.push_back(record);
    }
    kept.push_back(ScoreRecord{"Ann Other", c.mine.empty() ? 4 : total, 3, 25, 12, 1997, 9, 5});
    WriteFile("scores.dat", ScoreBytes(before) + c.tail);
    SaveScore(4, 2);
    EXPECT_TRUE(ReadFile("scores.dat") == ScoreBytes(kept)) << c.what;
    EXPECT_FALSE(std::filesystem::exists("temp.$$$")) << c.what;
  }
}

// The runs a rewrite copies from another file: in the kernel or through the buffer,
// the same bytes, in order, after what was written before them.
TEST_F(SaveStream, CopiedRunsAreTheSameBytesEitherWay) {
  std::string source;
  for (size_t i = 0; i < 300000; ++i) source.push_back(static_cast<char>(i * 7919 % 251));
  WriteFile("source", source);
  struct Run {
    off_t at;
    size_t length;
  };
  const std::vector<Run> runs{{0, 1}, {5, 70000}, {131071, 2}, {65536, 65536}, {299990, 10}, {42, 0}};
  std::string expected = "head";
  for (const Run& run : runs) expected += source.substr(static_cast<size_t>(run.at), run.length);
  for (bool throughMemory : {false, true}) {
    WriteFile("target", "old");
    int from = open("source", O_RDONLY);
    ASSERT_GE(from, 0);
    StagedRewrite rewrite("target", "temp.$$$");
    ASSERT_TRUE(rewrite.Open());
    if (throughMemory) rewrite.CopyThroughMemory();
    ASSERT_TRUE(rewrite.Write("head", 4));
    for (const Run& run : runs) ASSERT_TRUE(rewrite.CopyRange(from, run.at, run.length)) << run.at;
    ASSERT_TRUE(rewrite.Commit());
    close(from);
    EXPECT_TRUE(ReadFile("target") == expected) << "through memory: " << throughMemory;
  }
}

// A source shorter than the run asked for (the file changed under the rewrite) fails
// the rewrite with EIO: the staging file goes, the target stays.
TEST_F(SaveStream, ASourceThatEndsEarlyFailsTheRewrite) {
  WriteFile("source", std::string(1000, 'x'));
  for (bool throughMemory : {false, true}) {
    WriteFile("target", "old");
    int from = open("source", O_RDONLY);
    ASSERT_GE(from, 0);
    StagedRewrite rewrite("target", "temp.$$$");
    ASSERT_TRUE(rewrite.Open());
    if (throughMemory) rewrite.CopyThroughMemory();
    EXPECT_FALSE(rewrite.CopyRange(from, 900, 200));
    EXPECT_EQ(errno, EIO);
    close(from);
    EXPECT_FALSE(std::filesystem::exists("temp.$$$")) << throughMemory;
    EXPECT_EQ(ReadFile("target"), "old");
  }
}

}  // namespace
