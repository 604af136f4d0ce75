// Door start-up: the defaults, then the configuration, the command line, the drop file
// (or the sysop's name prompt in local mode), the caller's link, the colours and the
// status line.
#include "door/startup.h"

#include "console/console.h"
#include "door/ansilocal.h"
#include "door/doorstate.h"
#include "door/dropfiles.h"
#include "door/input.h"
#include "door/output.h"
#include "door/serial.h"
#include "door/serial/fossil.h"
#include "door/status.h"
#include "door/switchvalues.h"
#include "door/text.h"
#include "platform/clock.h"
#include "platform/exithandlers.h"
#include "platform/idle.h"
#include "platform/programend.h"

namespace {

constexpr size_t kDoorSysLines = 20;
constexpr size_t kDorinfoLines = 12;

std::string JoinName(const std::string& first, const std::string& last) {
  return Cut255(last.empty() ? first : first + " " + last);
}

void UseDropInfo(const DropInfo& info) {
  Door.ComPort = info.ComPort;
  Door.LocalOnly = info.LocalOnly;
  Door.BitRate = info.BitRate;
  Door.UserName = info.UserName;
  Door.FirstName = info.FirstName;
  Door.LastName = info.LastName;
  Door.UserCity = info.UserCity;
  Door.UserPhone = info.UserPhone;
  Door.SecurityLevel = info.SecurityLevel;
  Door.TimeLeftMinutes = info.TimeLeftMinutes;
  Door.Graphics = info.Graphics;
}

std::string DorinfoName() { return "DORINFO" + WordToText(Door.NodeNumber) + ".DEF"; }

// The caller's link. BROGH_LINK puts the caller on a channel of its own whatever the
// drop file says about port and mode (the BBS hands the caller over on stdio or a
// descriptor and writes "local" into the drop file).
void OpenCallerLink() {
  if ((Door.DropType == 2 || Door.DropType == 3) && CallerLinkOverridden()) Door.LocalOnly = false;
  if (Door.LocalOnly) return;
  if (LockedBitRate() != 0) Door.BitRate = LockedBitRate();
  if (!CurrentSerialLink()) SetSerialLink(MakeFossilLink());
  if (!SerialOpen()) FatalError("You need a FOSSIL DRIVER to run this DOOR!");
}

void StartColours() {
  Door.CurrentFg = 7;
  Door.CurrentBg = 0;
  Door.AnsiOn = Door.Graphics >= 3;
  if (Door.AnsiOn) {
    DoorSetColor(Door.StatusFg);
    DoorSetBackground(0);
  }
}

}  // namespace

void DoorDefaults() {
  Door.ComPort = 1;
  DetectMultitasker();
  LocalAnsiReset();
  Door.StatusLineOn = true;
  Door.StatusFg = 14;
  Door.StatusBg = 5;
  Door.KeyPending = false;
  Door.InactivityMinutes = 5;
  Door.ConfigFileName = "door.cfg";
  ResetIdleTimer();
  Door.ChatHook = nullptr;
}

void DoorInit(const std::vector<std::string>& args) {
  Door.AnsiOn = false;
  Door.NodeNumber = 1;
  Door.MaxMinutes = 999;
  Door.ComPort = 0;
  Door.LocalOnly = true;
  Door.HungUp = false;
  InstallExitHandler(DoorExit);
  Door.StatusRedraw = true;
  ReadDoorConfig(args);

  ConsoleSetFg(7);
  ConsoleSetBg(0);
  ConsoleClear();
  ConsoleSetWindow(1, 1, 80, 24);  // row 25 is the status line

  // Taken before the drop file, so the local name prompt counts against the time.
  LocalTime now = Now();
  Door.StartHour = static_cast<uint16_t>(now.hour);
  Door.StartMinute = static_cast<uint16_t>(now.minute);
  Door.StartSecond = static_cast<uint16_t>(now.second);

  ReadDropFile(args);
  OpenCallerLink();
  idle::SetHangUpCheck(EndIfCallerGone);  // a delay, too, ends when the caller leaves
  StartColours();
  Door.LineCount = 1;
  Door.TimeLimitOn = true;
  Door.MinMinutes = 1;
  Door.TimeOutText.clear();
  Door.FirstName = UpperCase(Door.FirstName);
  Door.LastName = LowerCase(Door.LastName);
  if (Door.NodeNumber == 0) Door.NodeNumber = 1;
  if (Door.TimeLeftMinutes > Door.MaxMinutes) Door.TimeLeftMinutes = Door.MaxMinutes;
  if (Door.StatusLineOn) DrawStatusLine();  // a caller already out of time leaves here
  ResetIdleTimer();
}

void ReadDropFile(const std::vector<std::string>& args) {
  Door.BitRate = 0;
  switch (Door.DropType) {
    case 2: ReadDoorSys(); break;
    case 3: ReadDorinfo(); break;
    default: LocalLogin(args); break;
  }
  Door.ComPort = static_cast<int16_t>(Door.ComPort - 1);  // FOSSIL numbering: COM1 is 0
  Door.FirstName = UpperCase(Door.FirstName);
  Door.LastName = UpperCase(Door.LastName);
  if (Door.NodeNumber == 0) Door.NodeNumber = 1;
}

void ReadDoorSys() {
  bool opened = false;
  std::vector<std::string> lines = ReadTextLines(Door.DropPath + "DOOR.SYS", &opened, kDoorSysLines);
  if (!opened) FatalError("HEY! DOOR.SYS Can't be opened for input!");
  UseDropInfo(ParseDoorSys(lines));
}

void ReadDorinfo() {
  bool opened = false;
  std::vector<std::string> lines = ReadTextLines(Door.DropPath + DorinfoName(), &opened, kDorinfoLines);
  if (!opened) FatalError("HEY! " + DorinfoName() + " Can't be opened for input!");
  UseDropInfo(ParseDorinfo(lines));
}

void LocalLogin(const std::vector<std::string>& args) {
  if (!args.empty()) {
    // A positive number is the node; anything else (a switch) is not meant as one.
    TextNumber node = TextToInt(args[0]);
    if (node.value > 0) {
      auto checked = NodeNumberFrom(args[0]);
      if (!checked) FatalError(BadNodeNumberError(args[0]).first);
      Door.NodeNumber = *checked;
    }
  }
  Door.LocalOnly = true;
  Door.Graphics = 3;
  Door.AnsiOn = true;
  Door.TimeLeftMinutes = 120;
  Door.SecurityLevel = 255;

  ConsoleWriteLn("");
  DoorWritePipeLn("|09Running door locally|11....");
  DoorWritePipe("|11Enter your name |03[|05hit enter for " + Door.LocalFirstName);
  DoorWritePipeLn(Door.LocalLastName.empty() ? "|03]" : " " + Door.LocalLastName + "|03]");
  DoorWritePipe("|15>|07 ");

  std::string name = TrimBoth(ConsoleReadLine());
  if (!name.empty()) {
    Door.LocalFirstName = SplitAt(' ', name);
    Door.LocalLastName = name;
  }
  Door.FirstName = UpperCase(Door.LocalFirstName);
  Door.LastName = UpperCase(Door.LocalLastName);
  Door.UserName = JoinName(Door.LocalFirstName, Door.LocalLastName);
}

void FatalError(const std::string& message) {
  ConsoleSetFg(12);
  ConsoleWriteLn("");
  ConsoleWriteLn(message);
  for (int twice = 0; twice < 2; ++twice) {
    ConsoleSound(800);
    ConsoleDelay(100);
    ConsoleSound(1000);
    ConsoleDelay(100);
  }
  ConsoleNoSound();
  ConsoleDelay(1000);
  EndProgram(1);
}
