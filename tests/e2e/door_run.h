#pragma once
// The base of the end-to-end tests: a run directory, the two flavours of the built
// programs, and the steps a sysop or caller takes to get somewhere (through the local
// name prompt, the ANSI question and the title to the main menu).

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/run_dir.h"
#include "tests/support/terminal_session.h"

namespace e2e {

struct Flavour {
  const char* name;      // "dos" or "os2": the build folder
  int startupErrorCode;  // exit code of a failed start-up (the os2 door revision: -1 seen as 255)
  bool wideScores;       // 54-byte score records
  bool os2Door;          // runs the later (os2) door revision
  bool Os2() const { return os2Door; }
};
inline const Flavour kDos{"dos", 1, false, false};
// The os2 flavour: its own score records and the later door revision.
inline const Flavour kOs2{"os2", 255, true, true};
inline std::ostream& operator<<(std::ostream& out, const Flavour& f) { return out << f.name; }
std::string FlavourName(const ::testing::TestParamInfo<Flavour>& info);

using Env = std::vector<std::pair<std::string, std::string>>;

// Waits for the text and, when it does not come, says what the screen shows instead.
::testing::AssertionResult Shows(Channel& channel, const std::string& text);
// The screen comes to show `text` in the `len` cells from (col, row) on, or to show
// those colours there. A wait for one text may return while the rest of the same
// picture is still on its way, so checks of other places wait too.
::testing::AssertionResult ShowsAt(Channel& channel, int col, int row, int len,
                                   const std::string& text);
::testing::AssertionResult ColoursAt(Channel& channel, int col, int row, CellColours colours);

class DoorRun : public ::testing::Test {
 protected:
  // brogh of the flavour, started in the run directory on a fresh sysop terminal.
  std::unique_ptr<TerminalSession> StartBrogh(const Flavour& flavour,
                                              std::vector<std::string> args = {}, Env env = {},
                                              std::vector<int> passFds = {});
  std::unique_ptr<TerminalSession> StartVorblan(const Flavour& flavour);
  // The same, with the clock running 60 times faster (libfaketime), so minutes of
  // idling pass in seconds. Null when libfaketime is not installed.
  std::unique_ptr<TerminalSession> StartBroghFast(const Flavour& flavour,
                                                  std::vector<std::string> args = {}, Env env = {});

  // Local mode: Enter at the name prompt, Enter (yes) at the ANSI question, Enter at
  // the title; ends at the main menu.
  ::testing::AssertionResult ReachMenuLocally(TerminalSession& sysop);
  // From the ANSI question on, answered on the given channel.
  ::testing::AssertionResult ReachMenuFromAnsiQuestion(Channel& keys, Channel& watch);

  // Ends the run with Q at the menu and checks the exit: farewell, code 0, the
  // terminal left as it was found.
  ::testing::AssertionResult QuitFromMenu(TerminalSession& sysop);

  RunDir dir;
};

// The libfaketime library to preload, or empty.
std::string FakeTimeLibrary();

}  // namespace e2e
