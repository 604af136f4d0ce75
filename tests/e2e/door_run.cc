#include "tests/e2e/door_run.h"

#include <glob.h>

#include <cstdlib>
#include <filesystem>

namespace e2e {

std::string FlavourName(const ::testing::TestParamInfo<Flavour>& info) { return info.param.name; }

namespace {
// The programs report to the system log; a test that does not read the log keeps
// them off the machine's own.
void KeepOffTheSystemLog(Env& env) {
  for (const auto& [name, value] : env)
    if (name == "BROGH_SYSLOG_SOCKET") return;
  env.emplace_back("BROGH_SYSLOG_SOCKET", "/nonexistent/brogh-e2e-syslog.sock");
}
}  // namespace

::testing::AssertionResult Shows(Channel& channel, const std::string& text) {
  if (channel.WaitForText(text)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "waited for \"" << text << "\"" << (channel.Ended() ? " (the channel ended)" : "")
         << "; the screen shows:\n"
         << channel.Dump();
}

::testing::AssertionResult ShowsAt(Channel& channel, int col, int row, int len,
                                   const std::string& text) {
  if (channel.WaitUntil([&] { return channel.Text(col, row, len) == text; }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "at " << Position{col, row} << " wanted \"" << text << "\", the screen shows \""
         << channel.Text(col, row, len) << "\":\n"
         << channel.Dump();
}

::testing::AssertionResult ColoursAt(Channel& channel, int col, int row, CellColours colours) {
  if (channel.WaitUntil([&] { return channel.Colours(col, row) == colours; }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "at " << Position{col, row} << " wanted " << colours << ", the screen shows "
         << channel.Colours(col, row) << " on \"" << channel.Text(col, row, 1) << "\"";
}

std::string FakeTimeLibrary() {
  // The multi-threaded variant: the os2 flavour runs a status thread.
  for (const char* pattern :
       {"/usr/lib/*/faketime/libfaketimeMT.so.1", "/usr/lib/faketime/libfaketimeMT.so.1",
        "/usr/local/lib/faketime/libfaketimeMT.so.1"}) {
    glob_t found{};
    bool ok = glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    std::string path = ok ? found.gl_pathv[0] : "";
    globfree(&found);
    if (ok) return path;
  }
  return "";
}

std::unique_ptr<TerminalSession> DoorRun::StartBrogh(const Flavour& flavour,
                                                     std::vector<std::string> args, Env env,
                                                     std::vector<int> passFds) {
  LaunchOptions options;
  options.program = BuildPath(std::string(flavour.name) + "/brogh");
  options.args = std::move(args);
  options.workDir = dir.Path();
  options.env = std::move(env);
  options.passFds = std::move(passFds);
  KeepOffTheSystemLog(options.env);
  return std::make_unique<TerminalSession>(options);
}

std::unique_ptr<TerminalSession> DoorRun::StartVorblan(const Flavour& flavour) {
  LaunchOptions options;
  options.program = BuildPath(std::string(flavour.name) + "/vorblan");
  options.workDir = dir.Path();
  KeepOffTheSystemLog(options.env);
  return std::make_unique<TerminalSession>(options);
}

std::unique_ptr<TerminalSession> DoorRun::StartBroghFast(const Flavour& flavour,
                                                         std::vector<std::string> args, Env env) {
  std::string library = FakeTimeLibrary();
  if (library.empty()) return nullptr;
  // Preloaded straight into brogh (the faketime wrapper would fork and stand between
  // the test and the door). An instrumented build accepts a library ahead of its runtime.
  env.emplace_back("LD_PRELOAD", library);
  env.emplace_back("FAKETIME", "+0 x60");
  env.emplace_back("FAKETIME_NO_CACHE", "1");
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.emplace_back("ASAN_OPTIONS", std::string(asan && *asan ? asan + std::string(":") : "") +
                                       "verify_asan_link_order=0");
  return StartBrogh(flavour, std::move(args), std::move(env));
}

::testing::AssertionResult DoorRun::ReachMenuLocally(TerminalSession& sysop) {
  if (auto r = Shows(sysop, "Enter your name"); !r) return r;
  sysop.SendKeys(kEnter);
  return ReachMenuFromAnsiQuestion(sysop, sysop);
}

::testing::AssertionResult DoorRun::ReachMenuFromAnsiQuestion(Channel& keys, Channel& watch) {
  if (auto r = Shows(watch, "Does your system support ANSI colour and graphics?"); !r) return r;
  keys.SendKeys(kEnter);
  if (auto r = Shows(watch, "To continue."); !r) return r;
  keys.SendKeys(kEnter);
  return Shows(watch, "Make a selection");
}

::testing::AssertionResult DoorRun::QuitFromMenu(TerminalSession& sysop) {
  sysop.SendKeys("q");
  if (auto r = Shows(sysop, "Reloading Quib's Test BBS ......"); !r) return r;
  int code = sysop.WaitForExit();
  if (code != 0) return ::testing::AssertionFailure() << "exit code " << code;
  if (!sysop.TerminalModesRestored())
    return ::testing::AssertionFailure() << "terminal modes not restored\n" << sysop.ModesReport();
  if (!sysop.CursorShownAtEnd()) return ::testing::AssertionFailure() << "cursor left hidden";
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
