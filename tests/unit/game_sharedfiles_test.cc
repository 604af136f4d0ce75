// The score file shared by nodes that may run as different users: the lock holds
// even in a directory the door cannot read, a save keeps the file's mode, group and
// link, a read-only file is refused alike for every caller, and a save that runs out
// of room leaves no staging file behind.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "console/console.h"
#include "door/doorstate.h"
#include "game/gamesession.h"
#include "game/scorefile.h"
#include "platform/files.h"
#include "platform/programend.h"
#include "tests/support/door_fixture.h"
#include "tests/support/game_files.h"

namespace {

// The unprivileged user the lock test runs its nodes as when the tests run as root
// (root reads every directory whatever its mode).
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

class SharedScoreFile : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    Door.UserName = "Ann Other";
    Game.Config.PlaysPerDay = 5;
    Game.PlaysLeft = 3;
  }

  static ScoreRecord Rec(const std::string& name, int32_t score) {
    return ScoreRecord{name, score, 3, 25, 12, 1997, 9, 5};
  }

  static struct stat Stat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
  }

  // Runs `body` in a child; its exit code (99 for an exception, 100 + the number of a
  // run-time error).
  static int InChild(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
      int code = 99;
      try {
        code = body();
      } catch (const RunTimeError& e) {
        code = 100 + e.number;
      } catch (...) {
      }
      _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
};

// 16 nodes save 25 rounds each in a directory that they may write and enter but not
// read (mode 0333: the directory cannot be opened to lock it). Every save that
// returned is in the file: none ran unlocked.
TEST_F(SharedScoreFile, NodesInAnUnreadableDirectoryLoseNoConfirmedSave) {
  constexpr int kNodes = 16, kRounds = 25;
  const bool root = geteuid() == 0;
  ASSERT_EQ(chmod(workDir.c_str(), 0711), 0);
  ASSERT_EQ(mkdir("nodes", 0333), 0);
  ASSERT_EQ(chmod("nodes", 0333), 0);
  if (root) {
    ASSERT_EQ(chown("nodes", kNobody, kNoGroup), 0);
  }

  int acks[2];
  ASSERT_EQ(pipe(acks), 0);
  std::vector<pid_t> pids;
  for (int n = 0; n < kNodes; ++n) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid != 0) {
      pids.push_back(pid);
      continue;
    }
    close(acks[0]);
    if (root && (setgid(kNoGroup) != 0 || setuid(kNobody) != 0)) _exit(3);
    if (chdir("nodes") != 0) _exit(4);
    if (open(".", O_RDONLY | O_DIRECTORY) >= 0) _exit(5);  // the case under test
    Door.UserName = "Node " + std::to_string(n);
    try {
      for (int round = 0; round < kRounds; ++round) {
        SaveScore(2, 1);
        unsigned char who = static_cast<unsigned char>(n);
        if (write(acks[1], &who, 1) != 1) _exit(6);
      }
    } catch (const RunTimeError& e) {
      _exit(100 + e.number);
    }
    _exit(0);
  }
  close(acks[1]);
  std::map<int, int> confirmed;
  unsigned char who = 0;
  while (read(acks[0], &who, 1) == 1) ++confirmed[who];
  close(acks[0]);
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }

  ASSERT_EQ(chmod("nodes", 0755), 0);
  std::vector<ScoreRecord> records = ReadScoreFile("nodes/scores.dat");
  std::map<std::string, int32_t> scores;
  for (const ScoreRecord& r : records) {
    EXPECT_EQ(scores.count(r.Name), 0u) << r.Name << " twice";
    scores[r.Name] = r.Score;
  }
  int total = 0;
  for (int n = 0; n < kNodes; ++n) {
    total += confirmed[n];
    EXPECT_EQ(scores["Node " + std::to_string(n)], 2 * confirmed[n]) << "node " << n;
  }
  EXPECT_EQ(total, kNodes * kRounds);
  EXPECT_TRUE(std::filesystem::exists("nodes/brogh.lck"));
  EXPECT_FALSE(std::filesystem::exists("nodes/temp.$$$"));
}

// A lock that cannot be taken at all ends the save with a run-time error; the file
// is not touched.
TEST_F(SharedScoreFile, LockThatCannotBeTakenRefusesTheSave) {
  const bool root = geteuid() == 0;
  ASSERT_EQ(chmod(workDir.c_str(), 0711), 0);
  ASSERT_EQ(mkdir("nodes", 0755), 0);
  WriteFile("nodes/scores.dat", ScoreBytes({Rec("Ann Other", 10)}));
  ASSERT_EQ(chmod("nodes/scores.dat", 0666), 0);
  // Neither readable nor writable for the node: no directory lock, no lock file.
  ASSERT_EQ(chmod("nodes", 0111), 0);
  int code = InChild([root] {
    if (root && (setgid(kNoGroup) != 0 || setuid(kNobody) != 0)) return 3;
    if (chdir("nodes") != 0) return 4;
    SaveScore(2, 1);
    return 0;
  });
  EXPECT_EQ(code, 105);  // access denied
  ASSERT_EQ(chmod("nodes", 0755), 0);
  EXPECT_EQ(ReadScoreFile("nodes/scores.dat"), std::vector<ScoreRecord>{Rec("Ann Other", 10)});
}

TEST_F(SharedScoreFile, SaveKeepsModeAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the file another group needs root";
  for (mode_t mode : {0664, 0666, 0640, 0600}) {
    WriteFile("scores.dat", ScoreBytes({Rec("Other", 5)}));
    ASSERT_EQ(chown("scores.dat", kNobody, kNoGroup), 0);
    ASSERT_EQ(chmod("scores.dat", mode), 0);
    SaveScore(3, 1);
    struct stat st = Stat("scores.dat");
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(st.st_gid, kNoGroup) << std::oct << mode;
    EXPECT_EQ(st.st_uid, kNobody) << std::oct << mode;  // root may keep the owner too
    EXPECT_EQ(ReadScoreFile().back(), (ScoreRecord{"Ann Other", 3, 3, 25, 12, 1997, 9, 5}));
  }
}

// A node running as another user than the file's owner, in the file's group: the
// file stays in the group with its mode, so the owner's nodes can still write it.
TEST_F(SharedScoreFile, SaveByAGroupMemberKeepsTheGroupWritable) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a second user";
  ASSERT_EQ(chmod(workDir.c_str(), 0777), 0);
  WriteFile("scores.dat", ScoreBytes({Rec("Other", 5)}));
  ASSERT_EQ(chown("scores.dat", 0, kNoGroup), 0);
  ASSERT_EQ(chmod("scores.dat", 0664), 0);
  int code = InChild([] {
    gid_t groups[] = {kNoGroup};
    if (setgroups(1, groups) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0) return 3;
    SaveScore(3, 1);
    return 0;
  });
  ASSERT_EQ(code, 0);
  struct stat st = Stat("scores.dat");
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(st.st_gid, kNoGroup);
  EXPECT_EQ(st.st_uid, kNobody);  // not permitted to give it away
}

// scores.dat is a link to a file shared with other door directories: the link stays,
// the shared file gets the new contents, and no staging file is left in either place.
TEST_F(SharedScoreFile, SaveThroughALinkReplacesTheLinkedFile) {
  ASSERT_EQ(mkdir("shared", 0755), 0);
  WriteFile("shared/scores.dat", ScoreBytes({Rec("Other", 5)}));
  ASSERT_EQ(chmod("shared/scores.dat", 0664), 0);
  ASSERT_EQ(symlink("shared/scores.dat", "scores.dat"), 0);
  SaveScore(3, 1);
  SaveScore(4, 1);
  struct stat st {};
  ASSERT_EQ(lstat("scores.dat", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  std::vector<ScoreRecord> records = ReadScoreFile("shared/scores.dat");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].Name, "Ann Other");
  EXPECT_EQ(records[1].Score, 7);
  EXPECT_EQ(Stat("shared/scores.dat").st_mode & 07777, 0664u);
  EXPECT_FALSE(std::filesystem::exists("temp.$$$"));
  EXPECT_FALSE(std::filesystem::exists("shared/temp.$$$"));
}

// A link whose far end is a chain of links, given relative to each link's directory.
TEST_F(SharedScoreFile, SaveFollowsAChainOfRelativeLinks) {
  ASSERT_EQ(mkdir("a", 0755), 0);
  ASSERT_EQ(mkdir("b", 0755), 0);
  WriteFile("b/real.dat", ScoreBytes({Rec("Other", 5)}));
  ASSERT_EQ(symlink("../b/real.dat", "a/middle.dat"), 0);
  ASSERT_EQ(symlink("a/middle.dat", "scores.dat"), 0);
  SaveScore(3, 1);
  EXPECT_EQ(ReadScoreFile("b/real.dat").size(), 2u);
  struct stat st {};
  ASSERT_EQ(lstat("a/middle.dat", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A scores.dat that nobody may write: new and known callers alike are told before
// they play, with the same run-time error, and the file stays as it was.
TEST_F(SharedScoreFile, ReadOnlyScoreFileIsRefusedForNewAndKnownCallers) {
  const std::string before = ScoreBytes({Rec("Known Caller", 40)});
  for (const char* caller : {"Known Caller", "New Caller"}) {
    ConsoleResetForTest();
    WriteFile("scores.dat", before);
    ASSERT_EQ(chmod("scores.dat", 0444), 0);
    Door.UserName = caller;
    int number = 0;
    try {
      LoadPlayerRecord();
    } catch (const RunTimeError& e) {
      number = e.number;
    }
    EXPECT_EQ(number, 5) << caller;
    EXPECT_EQ(ReadFile("scores.dat"), before) << caller;
    bool told = false;
    for (int row = 1; row <= 24; ++row) told |= Row(row).find("The score file can't be written") != std::string::npos;
    EXPECT_TRUE(told) << caller;
    ASSERT_EQ(chmod("scores.dat", 0644), 0);
  }
}

// Made read-only while a caller plays: the save is refused the same way, and the
// file keeps its contents and its mode.
TEST_F(SharedScoreFile, ScoreFileMadeReadOnlyDuringTheVisitIsNotReplaced) {
  const std::string before = ScoreBytes({Rec("Ann Other", 40)});
  WriteFile("scores.dat", before);
  LoadPlayerRecord();
  ASSERT_EQ(chmod("scores.dat", 0444), 0);
  int number = 0;
  try {
    SaveScore(3, 1);
  } catch (const RunTimeError& e) {
    number = e.number;
  }
  EXPECT_EQ(number, 5);
  EXPECT_EQ(ReadFile("scores.dat"), before);
  EXPECT_EQ(Stat("scores.dat").st_mode & 07777, 0444u);
  EXPECT_FALSE(std::filesystem::exists("temp.$$$"));
}

// The disk fills up while the new file is staged (a file size limit stands in for
// it): the save fails with the disk-full error, scores.dat is as it was and the
// staging file is gone at once, not at the next visit.
TEST_F(SharedScoreFile, SaveOnAFullDiskRemovesItsStagingFile) {
  std::vector<ScoreRecord> many;
  for (int i = 0; i < 200; ++i) many.push_back(Rec("Player " + std::to_string(i), i + 1));
  const std::string before = ScoreBytes(many);
  WriteFile("scores.dat", before);
  int code = InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(before.size() / 2), RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    SaveScore(3, 1);
    return 0;
  });
  EXPECT_EQ(code, 100 + 101);
  EXPECT_EQ(ReadFile("scores.dat"), before);
  EXPECT_FALSE(std::filesystem::exists("temp.$$$"));
}

}  // namespace
