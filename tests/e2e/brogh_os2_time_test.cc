// The os2 flavour's clock, end to end: the inactivity limit and the time limit across
// the end of a month (the clock set to 31 January 23:59:40 and running 60 times
// faster, libfaketime), and /T values of 0 or less, which leave the drop file's
// minutes as they are.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "tests/e2e/door_run.h"

namespace e2e {
namespace {

class BroghOs2Time : public DoorRun {
 protected:
  void SetUp() override { dir.WriteWords({{"CAT", "A small pet"}}); }

  // brogh with a caller on a pty (DOOR.SYS, COM1, 60 minutes) and configuration line 4
  // as the inactivity minutes. With a clock start ("@2027-01-31 23:59:40", "+0") the
  // clock runs 60 times faster from there; false when libfaketime is missing.
  bool Start(const std::string& inactivityMinutes, std::vector<std::string> args,
             const std::string& clockStart = "") {
    ConfigFile config;
    config.dropType = "DOOR.SYS";
    config.line4 = inactivityMinutes;
    dir.WriteConfig(config);
    dir.Write("DOOR.SYS", DoorSysFile{}.Text());
    caller = std::make_unique<CallerPty>();
    Env env{{"BROGH_COM1", caller->SlavePath()}};
    if (!clockStart.empty()) {
      std::string library = FakeTimeLibrary();
      if (library.empty()) return false;
      env.emplace_back("LD_PRELOAD", library);
      env.emplace_back("FAKETIME", clockStart + " x60");
      env.emplace_back("FAKETIME_NO_CACHE", "1");
      const char* asan = std::getenv("ASAN_OPTIONS");
      env.emplace_back("ASAN_OPTIONS", std::string(asan && *asan ? asan + std::string(":") : "") +
                                           "verify_asan_link_order=0");
    }
    sysop = StartBrogh(kOs2, std::move(args), std::move(env));
    return true;
  }

  // Real milliseconds since `from`.
  static int64_t MsSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from)
        .count();
  }

  std::unique_ptr<TerminalSession> sysop;
  std::unique_ptr<CallerPty> caller;
};

// A caller who says nothing from 31 January 23:59:40 on is sent away a minute later,
// on 1 February: about a second of real time, never at midnight, never only when the
// caller's time runs out.
TEST_F(BroghOs2Time, IdleCallerIsSentAwayAMinuteLaterAcrossTheMonthEnd) {
  if (!Start("1", {}, "@2027-01-31 23:59:40")) GTEST_SKIP() << "libfaketime is not installed";
  ASSERT_TRUE(Shows(*caller, "Does your system support ANSI colour and graphics?"));
  auto asked = std::chrono::steady_clock::now();
  const char* message = "No activity in 1 minutes - quitting!";
  ASSERT_TRUE(caller->WaitForText(message, 30000)) << caller->Dump();
  // 30 s of the fast clock: the minute's limit, not midnight 20 s after the start.
  EXPECT_GE(MsSince(asked), 500);
  EXPECT_FALSE(caller->Contains("You ran out of time!"));
  EXPECT_TRUE(Shows(*sysop, message));
  EXPECT_EQ(sysop->WaitForExit(), 0);
  EXPECT_TRUE(caller->ModesRestored());
}

// /T1 gives the caller one minute, across the month end too: sent away when it is up.
TEST_F(BroghOs2Time, OneMinuteSwitchEndsTheVisitWhenTheMinuteIsUp) {
  if (!Start("0", {"/T1"}, "@2027-01-31 23:59:40")) GTEST_SKIP() << "libfaketime is not installed";
  auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(ShowsAt(*sysop, 62, 25, 19, "Time Left: 1  mins ")) << sysop->Dump();
  ASSERT_TRUE(caller->WaitForText("You ran out of time!", 30000)) << caller->Dump();
  EXPECT_GE(MsSince(started), 500) << "before the minute was up";
  EXPECT_TRUE(Shows(*sysop, "You ran out of time!"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
}

// /T replaces the drop file's minutes only with a count above 0: with /T0, /T-5 or
// /T-32768 the caller keeps the 60 minutes DOOR.SYS gives.
TEST_F(BroghOs2Time, TimeSwitchOfZeroOrLessLeavesTheDropFilesMinutes) {
  for (const char* arg : {"/T0", "/T-5", "/T-32768"}) {
    SCOPED_TRACE(arg);
    Start("0", {arg});
    EXPECT_TRUE(ShowsAt(*sysop, 62, 25, 19, "Time Left: 60 mins "));
    ASSERT_TRUE(Shows(*caller, "Does your system support ANSI colour and graphics?"));
    caller->HangUp();
    EXPECT_TRUE(Shows(*sysop, "User Hung up!  Returning to BBS!"));
    EXPECT_EQ(sysop->WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace e2e
