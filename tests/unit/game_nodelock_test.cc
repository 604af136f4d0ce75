// One lock for every node: whatever a node's user may do in the door's directory
// (read it, or only write and enter it), every node locks the same file, brogh.lck,
// created once with a mode the other nodes' group can use; a node that can neither
// open nor create it stops before it touches a data file, and says which file.

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "door/doorstate.h"
#include "editor/wordrewrite.h"
#include "game/gamesession.h"
#include "game/scorefile.h"
#include "game/wordfile.h"
#include "platform/files.h"
#include "platform/programend.h"
#include "tests/support/door_fixture.h"
#include "tests/support/game_files.h"

namespace {

// The unprivileged user a node runs as when the tests run as root: forked children
// only take its ids, so no user is ever created.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Makes the calling child a node of the user nobody, in the group nogroup.
bool BecomeNobody() {
  gid_t groups[] = {kNoGroup};
  return setgroups(1, groups) == 0 && setresgid(kNoGroup, kNoGroup, kNoGroup) == 0 &&
         setresuid(kNobody, kNobody, kNobody) == 0;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

class NodeLock : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    Game.Config.PlaysPerDay = 5;
    Game.PlaysLeft = 3;
    ASSERT_EQ(chmod(workDir.c_str(), 0711), 0);  // nobody may enter it
  }

  // A door directory of mode `mode` owned by root and the group nogroup, holding a
  // score file every node may write and no lock file yet.
  static void MakeDoorDirectory(const std::string& dir, mode_t mode) {
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    int fd = open((dir + "/scores.dat").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    std::string bytes = ScoreBytes({ScoreRecord{"Sysop", 7, 3, 25, 12, 1997, 9, 5}});
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    ASSERT_EQ(chmod((dir + "/scores.dat").c_str(), 0666), 0);
    ASSERT_EQ(chown(dir.c_str(), 0, kNoGroup), 0);
    ASSERT_EQ(chmod(dir.c_str(), mode), 0);
  }

  static std::map<std::string, int32_t> Scores(const std::string& file) {
    std::map<std::string, int32_t> scores;
    for (const ScoreRecord& r : ReadScoreFile(file)) {
      EXPECT_EQ(scores.count(r.Name), 0u) << r.Name << " twice";
      scores[r.Name] = r.Score;
    }
    return scores;
  }
};

int ExitCode(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(LockFileMode, FollowsTheDirectorysReadAndWriteBits) {
  const std::map<mode_t, mode_t> cases{
      {0755, 0644}, {0775, 0664}, {0777, 0666}, {0733, 0622}, {0333, 0622},
      {0311, 0600}, {0700, 0600}, {02770, 0660}, {01777, 0666}, {0750, 0640},
  };
  for (auto [directory, lock] : cases) EXPECT_EQ(LockFileMode(directory), lock) << std::oct << directory;
}

// The lock file gets the mode of its directory's rights whatever the umask of the
// node that makes it, and the group of a group-shared (setgid) directory.
TEST_F(NodeLock, CreatedWithTheDirectorysModeWhateverTheUmask) {
  for (mode_t mask : {0077, 0022, 0000}) {
    for (mode_t mode : {0755, 0770, 0733, 02770}) {
      std::string dir = "d" + std::to_string(mask) + "-" + std::to_string(mode);
      ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
      ASSERT_EQ(chmod(dir.c_str(), mode), 0);
      if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.c_str(), 0, kNoGroup), 0);
      }
      ASSERT_EQ(chmod(dir.c_str(), mode), 0);  // chown clears the setgid bit
      ASSERT_EQ(chdir(dir.c_str()), 0);
      mode_t old = umask(mask);
      { SharedFilesLock lock; }
      umask(old);
      ASSERT_EQ(chdir(".."), 0);
      struct stat st = StatOf(dir + "/" + kLockFileName);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, LockFileMode(mode)) << std::oct << "umask " << mask << " dir " << mode;
      if (geteuid() == 0) {
        EXPECT_EQ(st.st_gid, kNoGroup) << std::oct << mode;
      }
      // Made under a private name and linked into place: nothing else is left.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    }
  }
}

// The lock file, once there, is the one every later lock takes: never replaced.
TEST_F(NodeLock, AnExistingLockFileIsKept) {
  { SharedFilesLock lock; }
  struct stat first = StatOf(kLockFileName);
  ASSERT_EQ(chmod(kLockFileName, 0640), 0);  // the sysop's own choice stays
  { SharedFilesLock lock; }
  struct stat again = StatOf(kLockFileName);
  EXPECT_EQ(again.st_ino, first.st_ino);
  EXPECT_EQ(again.st_mode & 07777, 0640u);
}

// A lock held by one node keeps every other out, however that other may use the
// directory: a node that may read it waits for the same file as one that may not.
TEST_F(NodeLock, ReadersAndNonReadersOfTheDirectoryTakeTheSameLock) {
  if (geteuid() != 0) GTEST_SKIP() << "a node of a second user needs root";
  MakeDoorDirectory("door", 0733);
  ASSERT_EQ(chdir("door"), 0);
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The node that cannot read the directory makes the lock file and holds it.
    if (!BecomeNobody() || open(".", O_RDONLY | O_DIRECTORY) >= 0) _exit(3);
    SharedFilesLock lock;
    char c = 1;
    if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(4);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  // This process reads the directory; its lock file is the same file, and taken.
  int fd = open(kLockFileName, O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(errno, EWOULDBLOCK);
  ASSERT_EQ(write(go[1], &c, 1), 1);
  EXPECT_EQ(ExitCode(holder), 0);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  close(fd);
  EXPECT_EQ(StatOf(kLockFileName).st_uid, kNobody);
  EXPECT_EQ(StatOf(kLockFileName).st_mode & 07777, 0622u);
}

// Two nodes of users with different rights on the door's directory (mode 0733: root
// reads it, nobody may only write and enter it, as the group would), starting at
// once in a directory without a lock file, save rounds together. Every save that
// returned is in the file, and neither node ends with an error. BROGH_LOCK_TRIALS
// sets the number of trials (200 for the full run).
TEST_F(NodeLock, NodesOfDifferentRightsLoseNoSave) {
  if (geteuid() != 0) GTEST_SKIP() << "a node of a second user needs root";
  const char* wanted = std::getenv("BROGH_LOCK_TRIALS");
  const int trials = wanted ? std::atoi(wanted) : 30;
  constexpr int kRounds = 4;
  int lost = 0, failed = 0;
  for (int trial = 0; trial < trials; ++trial) {
    std::string dir = "trial" + std::to_string(trial);
    MakeDoorDirectory(dir, 0733);
    int start[2], acks[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(acks), 0);
    std::vector<pid_t> nodes;
    for (int node = 0; node < 2; ++node) {
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid != 0) {
        nodes.push_back(pid);
        continue;
      }
      close(start[1]);
      close(acks[0]);
      if (node == 1 && !BecomeNobody()) _exit(3);
      if (chdir(dir.c_str()) != 0) _exit(4);
      char c;
      if (read(start[0], &c, 1) != 0) _exit(5);  // all go when the parent closes it
      Door.UserName = "Node " + std::to_string(node);
      try {
        for (int round = 0; round < kRounds; ++round) {
          SaveScore(2, 1);
          auto who = static_cast<unsigned char>(node);
          if (write(acks[1], &who, 1) != 1) _exit(6);
        }
      } catch (const RunTimeError& e) {
        _exit(100 + e.number);
      }
      _exit(0);
    }
    close(start[0]);
    close(acks[1]);
    close(start[1]);
    std::map<int, int> confirmed;
    unsigned char who = 0;
    while (read(acks[0], &who, 1) == 1) ++confirmed[who];
    close(acks[0]);
    for (pid_t pid : nodes) failed += ExitCode(pid) != 0;
    std::map<std::string, int32_t> scores = Scores(dir + "/scores.dat");
    for (int node = 0; node < 2; ++node) lost += confirmed[node] - scores["Node " + std::to_string(node)] / 2;
    EXPECT_EQ(scores["Sysop"], 7);
  }
  EXPECT_EQ(lost, 0) << "saves lost in " << trials << " trials";
  EXPECT_EQ(failed, 0) << "nodes ended with an error in " << trials << " trials";
}

// Many savers of every kind at once, half of them unable to read the directory: the
// game's score saves, the game's word appends and the editor's rewrites of the word
// file (each a whole new file renamed into place). Every save and every appended
// word is there at the end.
TEST_F(NodeLock, SaversOfEveryKindAndRightLoseNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "a node of a second user needs root";
  constexpr int kKinds = 3, kPerKind = 4, kRounds = 15;
  MakeDoorDirectory("door", 0733);
  int fd = open("door/words.dat", O_WRONLY | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(fd, 0);
  const WordRecord first{"FIRST", "The word every editor saves"};
  std::string bytes = WordBytes({first});
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  ASSERT_EQ(chmod("door/words.dat", 0666), 0);

  int acks[2];
  ASSERT_EQ(pipe(acks), 0);
  std::vector<pid_t> savers;
  for (int n = 0; n < kKinds * kPerKind; ++n) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid != 0) {
      savers.push_back(pid);
      continue;
    }
    close(acks[0]);
    if (n % 2 == 1 && !BecomeNobody()) _exit(3);
    if (chdir("door") != 0) _exit(4);
    Door.UserName = "Node " + std::to_string(n);
    try {
      for (int round = 0; round < kRounds; ++round) {
        switch (n % kKinds) {
          case 0: SaveScore(2, 1); break;
          case 1: {  // as the game adds a caller's word
            SharedFilesLock lock;
            WordFile words;
            if (!words.OpenExisting()) _exit(7);
            words.Append(WordRecord{"W" + std::to_string(n) + "X" + std::to_string(round), "A word added"});
            break;
          }
          default: {  // as the editor saves the first word unchanged: a whole rewrite
            WordEdits edits{0, {RecordDecision{first, RecordDecision::Replace, first}}};
            if (!RewriteWordFile(edits)) _exit(8);
          }
        }
        auto who = static_cast<unsigned char>(n);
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
  for (pid_t pid : savers) EXPECT_EQ(ExitCode(pid), 0);

  std::map<std::string, int32_t> scores = Scores("door/scores.dat");
  std::set<std::string> words;
  WordFile file;
  ASSERT_TRUE(file.OpenForReading("door/words.dat"));
  for (int32_t i = 0; i < file.Count(); ++i) words.insert(file.Read(i).Word);
  for (int n = 0; n < kKinds * kPerKind; ++n) {
    EXPECT_EQ(confirmed[n], kRounds) << "saver " << n;
    if (n % kKinds == 0) {
      EXPECT_EQ(scores["Node " + std::to_string(n)], 2 * kRounds) << "saver " << n;
    }
    if (n % kKinds != 1) continue;
    for (int round = 0; round < kRounds; ++round)
      EXPECT_EQ(words.count("W" + std::to_string(n) + "X" + std::to_string(round)), 1u) << n << " " << round;
  }
  EXPECT_EQ(file.Read(0).Hint, first.Hint);
}

// A node that can neither open nor create the lock file (here: a directory it may
// only enter), or finds something that is no file under its name, stops with
// run-time error 5 before it reads or writes a data file, and the sysop's log names
// the lock file. A FIFO under the name is refused at once, not waited on.
TEST_F(NodeLock, NoLockFileStopsTheNodeAndNamesThePath) {
  const bool root = geteuid() == 0;
  struct Case {
    const char* what;
    mode_t dirMode;
    int (*make)(const char* path);
  };
  const Case cases[] = {
      {"directory only enterable", 0711, nullptr},
      {"a FIFO", 0777, [](const char* path) { return mkfifo(path, 0666); }},
      {"a directory", 0777, [](const char* path) { return mkdir(path, 0777); }},
  };
  for (const Case& c : cases) {
    if (!root && c.dirMode == 0711) continue;  // the owner may always create it
    std::string dir = std::string("door-") + std::to_string(&c - cases);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    WriteFile(dir + "/scores.dat", ScoreBytes({ScoreRecord{"Ann Other", 10, 3, 25, 12, 1997, 9, 5}}));
    ASSERT_EQ(chmod((dir + "/scores.dat").c_str(), 0666), 0);
    if (c.make) {
      ASSERT_EQ(c.make((dir + "/" + kLockFileName).c_str()), 0);
    }
    ASSERT_EQ(chmod(dir.c_str(), c.dirMode), 0);

    int sink = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = workDir + "/log.sock";
    unlink(socketPath.c_str());
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(sink, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    chmod(socketPath.c_str(), 0666);

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(5);  // a lock that blocks fails the case instead of hanging the run
      setenv("BROGH_SYSLOG_SOCKET", socketPath.c_str(), 1);
      if (root && c.dirMode == 0711 && !BecomeNobody()) _exit(3);
      if (chdir(dir.c_str()) != 0) _exit(4);
      Door.UserName = "Ann Other";
      try {
        SaveScore(2, 1);
      } catch (const RunTimeError& e) {
        _exit(100 + e.number);
      }
      _exit(0);
    }
    EXPECT_EQ(ExitCode(pid), 105) << c.what;
    char line[2048];
    ssize_t n = recv(sink, line, sizeof line, 0);
    close(sink);
    std::string logged = n > 0 ? std::string(line, static_cast<size_t>(n)) : "";
    EXPECT_NE(logged.find(workDir + "/" + dir + "/" + kLockFileName), std::string::npos) << c.what << ": " << logged;
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    EXPECT_EQ(ReadScoreFile(dir + "/scores.dat"),
              (std::vector<ScoreRecord>{ScoreRecord{"Ann Other", 10, 3, 25, 12, 1997, 9, 5}}))
        << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir + "/temp.$$$")) << c.what;
  }
}

// scores.dat is a link into a directory shared by several door directories: the
// lock covers that directory too, so two doors linking to one file exclude each other.
TEST_F(NodeLock, DoorsSharingALinkedFileShareItsDirectorysLock) {
  ASSERT_EQ(mkdir("shared", 0755), 0);
  WriteFile("shared/scores.dat", "");
  for (const char* door : {"door1", "door2"}) {
    ASSERT_EQ(mkdir(door, 0755), 0);
    ASSERT_EQ(symlink("../shared/scores.dat", (std::string(door) + "/scores.dat").c_str()), 0);
  }
  ASSERT_EQ(chdir("door1"), 0);
  SharedFilesLock lock;
  ASSERT_EQ(chdir(".."), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // door2's lock on the shared directory is door1's: taken.
    int fd = open("shared/brogh.lck", O_RDONLY);
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
  }
  EXPECT_EQ(ExitCode(pid), 0);
  EXPECT_TRUE(std::filesystem::exists("door1/brogh.lck"));
}

}  // namespace
