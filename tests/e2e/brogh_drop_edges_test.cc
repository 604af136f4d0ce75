// Drop files as a careless BBS writes them, with the sysop's terminal present: a
// DOOR32.SYS handle that cannot carry a caller and a drop file that holds no caller
// end the start-up with a message in the sysop's log and the start-up error's exit
// code (once: exit code 0 and not a word, or a local caller with 0 minutes); minutes
// past what the field holds give the door's cap instead of sending the caller away.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "tests/e2e/door_run.h"
#include "tests/e2e/loopback_listener.h"
#include "tests/e2e/headless_run.h"

namespace e2e {
namespace {

constexpr int kLogWaitMs = 10000;  // a guard against a hang, not a measurement

std::string Door32Sys(const std::string& handle, const std::string& minutes) {
  return "2\r\n" + handle + "\r\n57600\r\nTest BBS 1.0\r\n7\r\nJane Caller\r\njaney\r\n30\r\n" + minutes +
         "\r\n1\r\n2\r\n";
}

// A descriptor the BBS might name, open in the test (inherited by the door).
struct Handle {
  const char* kind;  // as the log names it
  int fd = -1;
};

int OpenRegularFile(const std::string& path) { return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }


class BroghDropEdges : public DoorRun, public ::testing::WithParamInterface<Flavour> {
 protected:
  void SetUp() override {
    dir.WriteWords({{"CAT", "A small pet"}});
    log = std::make_unique<SyslogSink>(dir.PathOf("syslog.sock"));
  }
  void Config(const std::string& dropType) {
    ConfigFile config;
    config.dropType = dropType;
    dir.WriteConfig(config);
  }
  Env LogEnv() const { return {{"BROGH_SYSLOG_SOCKET", log->Path()}}; }
  // The start-up ended with its error code, and the log holds `reason`.
  void ExpectStartupError(TerminalSession& door, const std::string& reason, const std::string& what) {
    EXPECT_EQ(door.WaitForExit(), GetParam().startupErrorCode) << what;
    EXPECT_TRUE(log->WaitFor(reason, kLogWaitMs)) << what << "\n" << log->Lines();
    EXPECT_TRUE(log->WaitFor("start-up failed, exit code " + std::to_string(GetParam().startupErrorCode), kLogWaitMs))
        << what << "\n" << log->Lines();
    EXPECT_FALSE(dir.Exists("scores.dat")) << what;
  }
  std::unique_ptr<SyslogSink> log;
};

TEST_P(BroghDropEdges, Door32HandlesThatCannotCarryACallerAreStartupErrors) {
  Config("DOOR32.SYS");
  Handle handles[] = {
      {"a regular file", OpenRegularFile(dir.PathOf("handle.bin"))},
      {"a listening socket", ListenOnLoopback(1)},
      {"the door's own standard error", 2},  // here the sysop's terminal
  };
  for (const Handle& handle : handles) {
    ASSERT_GE(handle.fd, 0) << handle.kind;
    std::string number = std::to_string(handle.fd);
    dir.Write("DOOR32.SYS", Door32Sys(number, "60"));
    std::vector<int> passed;
    if (handle.fd > 2) passed.push_back(handle.fd);
    auto door = StartBrogh(GetParam(), {}, LogEnv(), passed);
    // A handle that cannot be the caller's says nothing of where the caller is: the
    // door's terminal (its standard input and output, as Linux BBSes start doors) may
    // be the caller's, so not a byte of the error screen goes there; the log has the
    // reason, then the ending.
    ExpectStartupError(*door,
                       "DOOR32.SYS line 2 names handle " + number + " for the caller, which is " + handle.kind +
                           ": the caller's link must be a connected socket or a terminal.",
                       handle.kind);
    EXPECT_EQ(door->Transcript(), "") << handle.kind;
    if (handle.fd > 2) {
      std::string ending = GetParam().Os2()
                               ? "Unable to use the COM handle " + number + " - it is " + handle.kind + "."
                               : "You need a FOSSIL DRIVER to run this DOOR!";
      EXPECT_TRUE(log->WaitFor(ending, kLogWaitMs)) << handle.kind << "\n" << log->Lines();
    }
    if (handle.fd > 2) close(handle.fd);
    log.reset();  // a fresh log for the next run, at the same path
    log = std::make_unique<SyslogSink>(dir.PathOf("syslog.sock"));
  }
}

// A BBS that failed to write its drop file, the caller on a channel of its own and the
// sysop at the door's screen: refused as a missing file is (once a caller with 0
// minutes, "You ran out of time!" and exit code 0).
TEST_P(BroghDropEdges, EmptyDoorSysWithTheSysopPresentIsAStartupError) {
  Config("DOOR.SYS");
  dir.Write("DOOR.SYS", "");
  CallerSocket caller;
  Env env = LogEnv();
  env.emplace_back("BROGH_LINK", "fd:" + std::to_string(caller.ChildFd()));
  auto door = StartBrogh(GetParam(), {}, env, {caller.ChildFd()});
  caller.ReleaseChildFd();
  std::string message = "HEY! DOOR.SYS holds no caller: it has 0 lines of the 19 it needs!";
  EXPECT_TRUE(Shows(*door, message));
  ExpectStartupError(*door, message + " (tried " + dir.PathOf("DOOR.SYS") + ")", "empty DOOR.SYS");
  EXPECT_FALSE(caller.Seen("You ran out of time!"));
  EXPECT_FALSE(caller.Seen("Does your system support ANSI"));
}

// Minutes past what the field holds, on the caller's socket: the caller plays, with
// the door's cap on the status line (999, the os2 door 9999).
TEST_P(BroghDropEdges, HugeMinutesGiveTheCapAndTheCallerStays) {
  Config("DOOR32.SYS");
  for (const char* minutes : {"99999999999", "4294967356"}) {
    CallerSocket caller;
    dir.Write("DOOR32.SYS", Door32Sys(std::to_string(caller.ChildFd()), minutes));
    auto door = StartBrogh(GetParam(), {}, LogEnv(), {caller.ChildFd()});
    caller.ReleaseChildFd();
    ASSERT_TRUE(ReachMenuFromAnsiQuestion(caller, caller)) << minutes;
    if (GetParam().Os2()) {
      EXPECT_TRUE(ShowsAt(*door, 73, 25, 8, "9999mins")) << minutes;
    } else {
      EXPECT_TRUE(ShowsAt(*door, 73, 25, 7, "999mins")) << minutes;
    }
    EXPECT_FALSE(caller.Seen("You ran out of time!")) << minutes;
    caller.SendKeys("q");
    ASSERT_TRUE(Shows(caller, "Reloading Quib's Test BBS ......")) << minutes;
    EXPECT_EQ(door->WaitForExit(), 0) << minutes;
  }
}

INSTANTIATE_TEST_SUITE_P(Flavours, BroghDropEdges, ::testing::Values(kDos, kOs2), FlavourName);

}  // namespace
}  // namespace e2e
