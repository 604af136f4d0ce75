// Reports to the sysop: the line a syslog daemon gets, standard error, and the lines
// that open and close a visit.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "door/doorstate.h"
#include "door/visitlog.h"
#include "platform/signals.h"
#include "platform/syslog.h"
#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {

class SysopLogTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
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
    AllowStandardErrorReports(false);
    CloseFd(sink_);
    DoorTest::TearDown();
  }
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
  EXPECT_EQ(Next(), "<" + std::to_string(LOG_USER | LOG_ERR) + ">vorblan[" + pid + "]: the word file cannot be written");
  LogVisit("visit ends: node 1, normal end, exit code 0");
  EXPECT_EQ(Next(), "<" + std::to_string(LOG_USER | LOG_NOTICE) + ">vorblan[" + pid +
                        "]: visit ends: node 1, normal end, exit code 0");
  // A caller's name from a drop file cannot break the line or forge another one.
  LogVisit("caller Eve\n<11>brogh[1]: forged\x1b[2J");
  std::string line = Next();
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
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
    ResetVisitLog();
    ResetSignalFlags();
    Door.NodeNumber = 4;
    Door.UserName = "Jane Caller";
    Door.LocalOnly = c.local;
    Door.HungUp = c.hungUp;
    if (c.started) {
      LogVisitStart();
      EXPECT_NE(Next().find(c.local ? "visit starts: node 4, caller Jane Caller, link local"
                                    : "visit starts: node 4, caller Jane Caller, link "),
                std::string::npos)
          << c.what;
    }
    if (c.signal != 0) {
      struct sigaction saved[3];
      const int signals[3] = {SIGHUP, SIGTERM, SIGINT};
      for (int i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &saved[i]);
      InstallSignalHandlers();
      raise(c.signal);
      for (int i = 0; i < 3; ++i) sigaction(signals[i], &saved[i], nullptr);
    }
    EXPECT_EQ(FinishVisit(c.code), c.finalCode) << c.what;
    std::string lines;
    for (std::string line = Next(); !line.empty(); line = Next()) lines += line + "\n";
    EXPECT_NE(lines.find("visit ends: node 4, " + c.how), std::string::npos) << c.what << "\n" << lines;
    bool reported = lines.find("<" + std::to_string(LOG_USER | LOG_ERR) + ">") != std::string::npos;
    EXPECT_EQ(reported, c.signal == SIGTERM || c.local) << c.what << "\n" << lines;
  }
  ResetSignalFlags();
}

}  // namespace
