#include "tests/support/door_fixture.h"

#include "door/linkconfig.h"
#include "door/visitlog.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "door/ansilocal.h"
#include "door/doorstate.h"
#include "game/gamesession.h"
#include "platform/exithandlers.h"
#include "platform/idle.h"
#include "platform/signals.h"

void DoorTest::SetUp() {
  idle::Reset();
  ResetSignalFlags();
  ResetExitHandlers();
  ConsoleResetForTest();
  ForgetCallerLink();
  ResetVisitLog();
  Door = DoorState{};
  Game = GameSession{};
  LocalAnsiReset();
  ConsoleSetFg(7);
  ConsoleSetBg(0);
  auto owned = std::make_unique<MemoryLink>();
  link = owned.get();
  SetSerialLink(std::move(owned));
  SetClockSource([this] { return clock; });

  char buf[4096];
  oldDir_ = getcwd(buf, sizeof buf) ? buf : ".";
  char templ[] = "/tmp/brogh-test-XXXXXX";
  workDir = mkdtemp(templ);
  if (chdir(workDir.c_str()) != 0) FAIL() << "chdir " << workDir;
}

void DoorTest::TearDown() {
  SetClockSource({});
  SetSerialLink(nullptr);
  ResetExitHandlers();
  if (chdir(oldDir_.c_str()) != 0) ADD_FAILURE() << "chdir back";
  std::error_code ec;
  std::filesystem::remove_all(workDir, ec);
}

void DoorTest::GoRemote(bool ansi) {
  Door.LocalOnly = false;
  Door.AnsiOn = ansi;
  Door.Graphics = ansi ? 3 : 1;
}

void DoorTest::GoLocal(bool ansi) {
  Door.LocalOnly = true;
  Door.AnsiOn = ansi;
  Door.Graphics = ansi ? 3 : 1;
}

void DoorTest::WriteFile(const std::string& name, const std::string& content) {
  std::ofstream out(name, std::ios::binary);
  out << content;
}

std::string DoorTest::ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string DoorTest::Row(int row) { return ConsoleScreen().RowText(row); }
