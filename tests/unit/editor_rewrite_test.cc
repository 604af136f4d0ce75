// Replacing the word file: atomic in both flavours, never losing a word a caller
// adds meanwhile, never touching a record that another editor has moved.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

#include "door/flavour.h"
#include "editor/editorprogram.h"
#include "editor/editwords.h"
#include "editor/wordrewrite.h"
#include "platform/files.h"
#include "platform/idle.h"
#include "platform/programend.h"
#include "tests/unit/editor_fixture.h"

namespace {

// Runs `body` in a child process, which exits with its result (99 on an exception).
pid_t Spawn(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

void Signal(int fd) {
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(fd, &byte, 1);
}

bool AwaitSignal(int fd) {
  char byte = 0;
  return read(fd, &byte, 1) == 1;
}

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
};

TEST_F(EditorTest, ReplaceWordFilePutsTheStagedFileInPlace) {
  SCOPED_TRACE(kOs2Build ? "os2 flavour" : "dos flavour");
  WriteFile("words.dat", "old contents");
  WriteFile("TEMP.$$$", "new contents");
  ReplaceWordFile();
  EXPECT_EQ(ReadFile("words.dat"), "new contents");
  EXPECT_FALSE(Exists("TEMP.$$$"));
  EXPECT_FALSE(Exists("temp.$$$"));
}

TEST_F(EditorTest, RewriteRefusesRecordsThatAreNoLongerInPlace) {
  WriteWords(Numbered(3));
  std::string before = ReadFile("words.dat");
  struct Case {
    const char* name;
    int32_t first;
    WordRecord shown;
  } cases[] = {
      {"another record at that position", 1, {"WORD2", "Hint 2"}},
      {"position past the end", 3, {"WORD3", "Hint 3"}},
      {"negative position", -1, {"WORD0", "Hint 0"}},
  };
  for (const Case& c : cases) {
    WordEdits edits{c.first, {RecordDecision{c.shown, RecordDecision::Delete, {}}}};
    EXPECT_FALSE(RewriteWordFile(edits)) << c.name;
    EXPECT_EQ(ReadFile("words.dat"), before) << c.name;
    EXPECT_FALSE(Exists("temp.$$$")) << c.name;
  }
}

// Between two of the sysop's keys another editor deletes record 1. The edit of the
// record that was shown must not land on the record that took its place.
std::string otherEditorsFile;
int keyboardWake = -1;
void OtherEditorDeletesRecordOne() {
  if (otherEditorsFile.empty()) return;
  std::string bytes = otherEditorsFile;
  otherEditorsFile.clear();
  int fd = open("words.dat", O_WRONLY | O_TRUNC);
  if (fd >= 0) {
    [[maybe_unused]] bool ok = WriteAll(fd, bytes.data(), bytes.size());
    close(fd);
  }
  ConsoleInjectKeys("D");
  Signal(keyboardWake);  // the key wait wakes as for a key from the terminal
}

TEST_F(EditorTest, EditOfARecordMovedByAnotherEditorSavesNothing) {
  std::vector<WordRecord> words = Numbered(4);
  WriteWords(words);
  std::vector<WordRecord> others = {words[0], words[2], words[3]};
  otherEditorsFile = EncodeAll(others);
  Pipe keyboard;
  keyboardWake = keyboard.write;
  idle::Watch(idle::Source::Keyboard, keyboard.read);
  ConsoleInjectKeys("");  // the console has a keyboard: the keys come from the test
  idle::AddFlushHook(OtherEditorDeletesRecordOne);  // runs when the editor waits for a key
  EditWordNumber(1);                                 // shows WORD1, then "D" arrives
  idle::Reset();
  EXPECT_EQ(ReadFile("words.dat"), EncodeAll(others)) << "WORD2 must survive";
  EXPECT_NE(WindowRow(14).find("nothing was saved"), std::string::npos);
  EXPECT_FALSE(Exists("temp.$$$"));
}

TEST_F(EditorTest, LeftoverCheckWaitsForARewriteInProgress) {
  WriteWords(Numbered(2));
  Pipe ready;
  pid_t pid = Spawn([&] {
    // A node saving scores: it stages them in temp.$$$ under the lock.
    SharedFilesLock lock;
    int fd = open("temp.$$$", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || !WriteAll(fd, "scores", 6)) return 2;
    close(fd);
    Signal(ready.write);
    usleep(200 * 1000);  // holds the lock while the editor starts
    return rename("temp.$$$", "scores.dat") == 0 ? 0 : 3;
  });
  ASSERT_TRUE(AwaitSignal(ready.read));
  CheckDataFile();
  EXPECT_EQ(WaitExit(pid), 0);
  EXPECT_EQ(ReadFile("scores.dat"), "scores") << "the node's staged file was not deleted";
  EXPECT_FALSE(Exists("temp.$$$"));
}

TEST_F(EditorTest, KilledDuringRewritesLeavesAWholeWordFile) {
  const std::vector<WordRecord> original = Numbered(300);
  std::mt19937 random(1997);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    WriteWords(original);
    Pipe progress;
    pid_t pid = Spawn([&] {
      for (;;) {  // delete the first record, again and again
        ConsoleInjectKeys("D");
        EditWordNumber(0);
        Signal(progress.write);
      }
      return 0;
    });
    // The kill lands at a different point of a rewrite in every round: somewhere
    // within the time one rewrite takes. Only where it lands varies, not the verdict.
    constexpr int kRewritesTimed = 3;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRewritesTimed; ++i) ASSERT_TRUE(AwaitSignal(progress.read));
    auto perRewrite = (std::chrono::steady_clock::now() - start) / kRewritesTimed;
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(perRewrite).count();
    usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, micros)(random)));
    kill(pid, SIGKILL);
    EXPECT_EQ(WaitExit(pid), -SIGKILL);

    std::string bytes = ReadFile("words.dat");
    ASSERT_EQ(bytes.size() % kWordRecordSize, 0u);
    size_t left = bytes.size() / kWordRecordSize;
    ASSERT_LE(left, original.size() - kRewritesTimed);
    std::vector<WordRecord> suffix(original.end() - static_cast<long>(left), original.end());
    ASSERT_TRUE(bytes == EncodeAll(suffix)) << "neither the old nor the new whole file (" << left << " records)";

    CheckDataFile();  // the next start clears what the killed run left
    EXPECT_FALSE(Exists("temp.$$$"));
    EXPECT_EQ(ReadFile("words.dat"), bytes);
  }
}

TEST_F(EditorTest, WordsAddedByCallersDuringRewritesAreKept) {
  WriteWords(Numbered(60, "OLD"));
  Pipe started;
  constexpr int kAdded = 1500;
  pid_t pid = Spawn([&] {
    for (int i = 0; i < kAdded; ++i) {
      {
        SharedFilesLock lock;  // as the game appends a caller's word
        WordFile file;
        if (!file.OpenExisting()) return 2;
        file.Append({"NEW" + std::to_string(i), "added by a caller"});
      }
      if (i == 0) Signal(started.write);
    }
    return 0;
  });
  ASSERT_TRUE(AwaitSignal(started.read));
  for (int i = 0; i < 20; ++i) {
    ConsoleInjectKeys("D");
    EditWordNumber(0);
    ConsoleInjectKeys("DQ");  // the walk: delete the first record, keep the rest
    EditAllWords();
  }
  EXPECT_EQ(WaitExit(pid), 0);

  std::vector<WordRecord> expected = Numbered(60, "OLD");
  expected.erase(expected.begin(), expected.begin() + 40);
  std::vector<WordRecord> added = Numbered(kAdded, "NEW");
  expected.insert(expected.end(), added.begin(), added.end());
  EXPECT_EQ(ReadFile("words.dat").size() % kWordRecordSize, 0u);
  EXPECT_EQ(WordsOf(ReadWords()), WordsOf(expected));
}

// words.dat is a link to a list shared by several door directories: the rewrite
// goes to the linked-to file, in its own directory, with its mode; the link stays.
TEST_F(EditorTest, RewriteThroughALinkReplacesTheLinkedFile) {
  ASSERT_EQ(mkdir("shared", 0755), 0);
  WriteWords(Numbered(3), "", "shared/list.dat");
  ASSERT_EQ(chmod("shared/list.dat", 0664), 0);
  ASSERT_EQ(symlink("shared/list.dat", "words.dat"), 0);
  WordEdits edits{1, {RecordDecision{{"WORD1", "Hint 1"}, RecordDecision::Delete, {}}}};
  ASSERT_TRUE(RewriteWordFile(edits));
  struct stat st {};
  ASSERT_EQ(lstat("words.dat", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(WordsOf(ReadWords("shared/list.dat")), (std::vector<std::string>{"WORD0", "WORD2"}));
  ASSERT_EQ(stat("shared/list.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_FALSE(Exists("temp.$$$"));
  EXPECT_FALSE(Exists("shared/temp.$$$"));
}

// The disk fills up during the rewrite (a file size limit stands in for it): the
// rewrite ends with the disk-full error, words.dat is as it was, and TEMP.$$$ is gone
// at once rather than at the next start.
TEST_F(EditorTest, RewriteOnAFullDiskRemovesItsStagingFile) {
  WriteWords(Numbered(100));
  const std::string before = ReadFile("words.dat");
  pid_t pid = Spawn([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(before.size() / 2), RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    WordEdits edits{0, {RecordDecision{{"WORD0", "Hint 0"}, RecordDecision::Delete, {}}}};
    try {
      RewriteWordFile(edits);
    } catch (const RunTimeError& e) {
      return e.number == 101 ? 0 : 4;
    }
    return 5;
  });
  EXPECT_EQ(WaitExit(pid), 0);
  EXPECT_EQ(ReadFile("words.dat"), before);
  EXPECT_FALSE(Exists("temp.$$$"));
}

}  // namespace
