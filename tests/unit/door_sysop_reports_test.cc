// Reports to the sysop: the line a syslog daemon gets, standard error, and the lines
// that open and close a visit.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "door/doorstate.h"
#include "door/visitlog.h"
#include "platform/logfile.h"
#include "platform/signals.h"
#include "platform/syslog.h"
#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {

// A datagram socket in the test directory plays the syslog daemon, and BROGH_SYSLOG_SOCKET sends
// the log lines to it. Each message arrives as one datagram, so a test reads them back one at a
// time and in order.
class SysopLogTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    // SOCK_NONBLOCK lets Next return at once when nothing is waiting. Without it a loop that reads
    // until the queue is empty would hang on its last call.
    sink_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path_ = workDir + "/log.sock";
    std::strcpy(address.sun_path, path_.c_str());
    ASSERT_EQ(bind(sink_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    saved_ = std::getenv("BROGH_SYSLOG_SOCKET");
    setenv("BROGH_SYSLOG_SOCKET", path_.c_str(), 1);
  }
  void TearDown() override {
    setenv("BROGH_SYSLOG_SOCKET", saved_.c_str(), 1);
    // The setting is not part of the fixture and would carry over to the next test, so it is
    // switched off here.
    AllowStandardErrorReports(false);
    CloseFd(sink_);
    DoorTest::TearDown();
  }
  // Gives the oldest unread message, or an empty string when there is none.
  std::string Next() {
    char buffer[2048];
    ssize_t n = recv(sink_, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
  }

  int sink_ = -1;
  std::string path_;
  std::string saved_;
};

TEST_F(SysopLogTest, LinesCarryIdentPidAndPriority) {
  OpenSysopLog("vorblan");
  std::string pid = std::to_string(getpid());
  ReportToSysop("the word file cannot be written");
  // The number in angle brackets is facility and severity together: LOG_USER with LOG_ERR is 8 + 3
  // = 11 for a report, and LOG_USER with LOG_NOTICE is 8 + 5 = 13 for a visit line.
  EXPECT_EQ(Next(), "<" + std::to_string(LOG_USER | LOG_ERR) + ">vorblan[" + pid + "]: the word file cannot be written");
  LogVisit("visit ends: node 1, normal end, exit code 0");
  EXPECT_EQ(Next(), "<" + std::to_string(LOG_USER | LOG_NOTICE) + ">vorblan[" + pid +
                        "]: visit ends: node 1, normal end, exit code 0");
  // A caller's name from a drop file cannot break the line or forge another one.
  LogVisit("caller Eve\n<11>brogh[1]: forged\x1b[2J");
  std::string line = Next();
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  // The ident stays in force until the next OpenSysopLog, so the usual one is put back.
  OpenSysopLog("brogh");
}

TEST_F(SysopLogTest, StandardErrorOnlyWhenAllowed) {
  OpenSysopLog("brogh");
  DescriptorPair err = MakePipe();
  int savedErr = dup(STDERR_FILENO);
  dup2(err.caller, STDERR_FILENO);
  AllowStandardErrorReports(false);
  ReportToSysop("kept off");
  AllowStandardErrorReports(true);
  ReportToSysop("shown");
  LogVisit("never on standard error");
  // Standard error is put back before the pipe is read. This drops one copy of the write end and
  // CloseFd drops the other; while either stayed open, the reader could not meet the end of the
  // pipe.
  dup2(savedErr, STDERR_FILENO);
  close(savedErr);
  CloseFd(err.caller);
  EXPECT_EQ(ReadCaller(err.door).bytes, "brogh: shown\n");
  CloseFd(err.door);
}

// How a visit ended, as the last log line says it, and the exit code the BBS gets.
TEST_F(SysopLogTest, TheVisitEndLine) {
  OpenSysopLog("brogh");
  struct Case {
    const char* what;
    bool started, local, hungUp;
    int signal;  // raised before the end: SIGHUP or SIGTERM
    int code, finalCode;
    std::string how;
  } cases[] = {
      {"normal", true, false, false, 0, 0, 0, "normal end, exit code 0"},
      {"caller hung up", true, false, true, SIGHUP, 0, 0, "the caller hung up, exit code 0"},
      {"start-up failed", false, false, false, 0, 1, 1, "start-up failed, exit code 1"},
      {"run-time error", true, false, false, 0, 101, 101, "ended with an error, exit code 101"},
      {"terminated", true, false, false, SIGTERM, 143, 143, "ended by SIGTERM, exit code 143"},
      // The door's key wait ends local mode on a hang-up signal as if all went well.
      {"hang-up in local mode", true, true, false, SIGHUP, 0, 1, "hang-up signal in local mode, exit code 1"},
  };
  for (const auto& c : cases) {
    // Both resets are needed for each row: the visit log remembers the visit before, and a signal
    // flag left from the last row would change how this one ends.
    ResetVisitLog();
    ResetSignalFlags();
    Door.NodeNumber = 4;
    Door.UserName = "Jane Caller";
    Door.LocalOnly = c.local;
    Door.HungUp = c.hungUp;
    // The "start-up failed" row logs no start, and FinishVisit must write its end line all the
    // same.
    if (c.started) {
      LogVisitStart();
      EXPECT_NE(Next().find(c.local ? "visit starts: node 4, caller Jane Caller, link local"
                                    : "visit starts: node 4, caller Jane Caller, link "),
                std::string::npos)
          << c.what;
    }
    if (c.signal != 0) {
      // The present handlers are saved and put back right after the raise, so a Ctrl-C still acts
      // on the test run as before. The flag the signal set remains, and FinishVisit finds it.
      struct sigaction saved[3];
      const int signals[3] = {SIGHUP, SIGTERM, SIGINT};
      for (int i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &saved[i]);
      InstallSignalHandlers();
      raise(c.signal);
      for (int i = 0; i < 3; ++i) sigaction(signals[i], &saved[i], nullptr);
    }
    // The returned code is the one the BBS gets. It differs from the code passed in for one row
    // only: a hang-up signal in local mode turns 0 into 1.
    EXPECT_EQ(FinishVisit(c.code), c.finalCode) << c.what;
    std::string lines;
    // The end line may come with an error report, so everything waiting is collected. This also
    // leaves the queue empty for the next row.
    for (std::string line = Next(); !line.empty(); line = Next()) lines += line + "\n";
    EXPECT_NE(lines.find("visit ends: node 4, " + c.how), std::string::npos) << c.what << "\n" << lines;
    bool reported = lines.find("<" + std::to_string(LOG_USER | LOG_ERR) + ">") != std::string::npos;
    // Only the SIGTERM row and the hang-up in local mode, the one local row, send a line at error
    // priority. A failed start-up or a run-time error adds no report of its own here.
    EXPECT_EQ(reported, c.signal == SIGTERM || c.local) << c.what << "\n" << lines;
  }
  ResetSignalFlags();
}

}  // namespace

namespace {

// The door's own log file in its directory: every report and visit line, stamped.
TEST_F(SysopLogTest, EveryLineAlsoGoesToTheLogFileInTheDoorsDirectory) {
  OpenSysopLog("brogh", "brogh.log");
  ReportToSysop("HEY! DOOR.SYS Can't be opened for input! (tried /bbs/node1/DOOR.SYS)");
  LogVisit("visit ends: node 1, start-up failed, exit code 1");
  // Opening the log again without a file name ends the writing to the file, so the line after this
  // must not be the third one in it.
  OpenSysopLog("brogh");
  LogVisit("not in the file once the program names none");
  std::string text = ReadFile("brogh.log");
  std::string pid = std::to_string(getpid());
  // "YYYY-MM-DD HH:MM:SS brogh[pid]: text", one line a message.
  std::vector<std::string> lines;
  // Only text closed by a line end is counted, so a message written without one would show up as a
  // missing line.
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  ASSERT_EQ(lines.size(), 2u) << text;
  // The stamp "YYYY-MM-DD HH:MM:SS" takes 10 + 1 + 8 = 19 characters. Its value changes from run
  // to run, so the loop below checks only some of its separators.
  EXPECT_EQ(lines[0].substr(19), " brogh[" + pid + "]: HEY! DOOR.SYS Can't be opened for input! (tried /bbs/node1/DOOR.SYS)");
  EXPECT_EQ(lines[1].substr(19), " brogh[" + pid + "]: visit ends: node 1, start-up failed, exit code 1");
  for (const std::string& line : lines) {
    EXPECT_EQ(line[4], '-') << line;
    EXPECT_EQ(line[10], ' ') << line;
    EXPECT_EQ(line[13], ':') << line;
  }
}

TEST_F(SysopLogTest, LogFileModeFollowsTheDirectoryNotTheUmask) {
  struct Case {
    mode_t dir, file;
  } cases[] = {{02770, 0660}, {0755, 0644}, {0700, 0600}, {0775, 0664}};
  // This mask would strip every group and other bit from a newly made file, giving 0600. The wider
  // modes in the table can therefore only come from setting the mode explicitly. They are the
  // directory's read and write bits: 0775 gives 0664, and the set-group-ID bit of 02770 is not
  // passed on.
  mode_t savedMask = umask(077);
  for (const auto& c : cases) {
    std::string dir = workDir + "/d" + std::to_string(c.dir);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    // mkdir is subject to the mask, so the exact mode is set in a second step.
    ASSERT_EQ(chmod(dir.c_str(), c.dir), 0);
    ASSERT_TRUE(AppendToLogFile(dir + "/brogh.log", "a line\n"));
    struct stat st {};
    ASSERT_EQ(stat((dir + "/brogh.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.file) << std::oct << c.dir;
    // An existing file keeps the mode the sysop gave it.
    ASSERT_EQ(chmod((dir + "/brogh.log").c_str(), 0640), 0);
    ASSERT_TRUE(AppendToLogFile(dir + "/brogh.log", "another\n"));
    ASSERT_EQ(stat((dir + "/brogh.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
  umask(savedMask);
}

TEST_F(SysopLogTest, ALogPastItsLimitIsKeptAsOldAndANewOneBegun) {
  std::string path = workDir + "/brogh.log";
  // The file holds exactly kLogFileLimit bytes. The size is looked at before the append, so the
  // old file keeps that size and the new line is the first of a fresh file.
  WriteFile("brogh.log", std::string(kLogFileLimit - 1, 'x') + "\n");
  ASSERT_TRUE(AppendToLogFile(path, "first of the new\n"));
  EXPECT_EQ(ReadFile("brogh.log"), "first of the new\n");
  EXPECT_EQ(ReadFile("brogh.log.old").size(), kLogFileLimit);
  ASSERT_TRUE(AppendToLogFile(path, "second\n"));
  EXPECT_EQ(ReadFile("brogh.log"), "first of the new\nsecond\n");
  // What cannot be a log (a directory, a FIFO nobody reads) is left alone, never waited on.
  ASSERT_EQ(mkfifo((workDir + "/fifo.log").c_str(), 0644), 0);
  EXPECT_FALSE(AppendToLogFile(workDir + "/fifo.log", "x\n"));
  ASSERT_EQ(mkdir((workDir + "/dir.log").c_str(), 0755), 0);
  EXPECT_FALSE(AppendToLogFile(workDir + "/dir.log", "x\n"));
}

// The first line of a visit in local mode says what asked for it.
TEST_F(SysopLogTest, LocalModeSaysWhy) {
  OpenSysopLog("brogh");
  Door.ConfigFileName = "brogh.cfg";
  struct Case {
    uint8_t dropType;
    std::vector<std::string> args;
    const char* why;
  } cases[] = {
      {1, {}, "link local (brogh.cfg line 3 is LOCAL)"},
      {1, {"/N2", "/l"}, "link local (the /L switch)"},
      {2, {"/N2"}, "link local (the drop file says the caller is local)"},
  };
  for (const auto& c : cases) {
    // The reason noted for the previous row has to go before the next one is noted.
    ResetVisitLog();
    Door.LocalOnly = true;
    NoteStartMode(c.dropType, c.args);
    LogVisitStart();
    std::string line = Next();
    EXPECT_NE(line.find(c.why), std::string::npos) << line;
  }
}

}  // namespace
