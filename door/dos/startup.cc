// Door start-up: the defaults, then the configuration, the command line, the drop file
// (or the sysop's name prompt in local mode), the caller's link, the colours and the
// status line.
#include "door/startup.h"

#include "console/console.h"
#include "door/ansilocal.h"
#include "door/consolesocket.h"
#include "door/doorstate.h"
#include "door/dropfiles.h"
#include "door/input.h"
#include "door/linkconfig.h"
#include "door/output.h"
#include "door/serial.h"
#include "door/serial/fossil.h"
#include "door/startup_rules.h"
#include "door/status.h"
#include "door/switchvalues.h"
#include "door/text.h"
#include "door/visitlog.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/programend.h"
#include "platform/syslog.h"

namespace {

constexpr size_t kDoorSysLines = 20;
constexpr size_t kDorinfoLines = 12;
constexpr size_t kDoor32Lines = 11;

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

// The caller's link, chosen by the rule of linkchoice.h: BROGH_LINK puts the caller
// on a channel of its own whatever the drop file says about port and mode; a remote
// drop file without BROGH_COMn means standard input and output.
void OpenCallerLink() {
  if (Door.DropType != 1) {  // not local mode: a drop file was read
    CallerLink link = ChooseCallerLink(FactsFromDropFile(Door.DropType, DropFileAsRead()), ProcessEnvironment());
    SetCallerLink(link);
    Door.LocalOnly = link.local;
    if (Door.LocalOnly) {
      if (!ConsoleHasKeyboard()) FatalError(kLocalDropFileWithoutTerminal);
      ConsoleRequireKeyboard(true);
    }
  }
  if (Door.LocalOnly) return;
  if (LockedBitRate() != 0) Door.BitRate = LockedBitRate();
  if (!CurrentSerialLink()) SetSerialLink(MakeFossilLink());
  // A descriptor the BBS handed over that cannot carry a caller is never opened.
  if (!CurrentCallerLink().refused.empty() || !SerialOpen()) {
    ReportToSysop(ChannelFailureReport(CurrentCallerLink()));
    FatalError("You need a FOSSIL DRIVER to run this DOOR!");
  }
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
  Door.HungUp = false;
  ReadSettings(args);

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
  // No hang-up check for delays: a caller who leaves during a win's dance or a loss
  // still has that round saved, and the next key wait ends the visit.
  StartColours();
  Door.LineCount = 1;
  Door.TimeLimitOn = true;
  Door.MinMinutes = 1;
  Door.TimeOutText.clear();
  Door.FirstName = UpperCase(Door.FirstName);
  Door.LastName = LowerCase(Door.LastName);
  if (Door.NodeNumber == 0) Door.NodeNumber = 1;
  if (Door.TimeLeftMinutes > Door.MaxMinutes) Door.TimeLeftMinutes = Door.MaxMinutes;
  LogVisitStart();
  OfferSysopConsole();
  if (Door.StatusLineOn) DrawStatusLine();  // a caller already out of time leaves here
  ResetIdleTimer();
}

// FOSSIL numbering (COM1 is 0), the names in capitals.
void AfterDropFileRead() {
  Door.ComPort = static_cast<int16_t>(Door.ComPort - 1);
  Door.FirstName = UpperCase(Door.FirstName);
  Door.LastName = UpperCase(Door.LastName);
}

void ReadDoorSys() {
  DropFileAsRead() = ParseDoorSys(OpenDropFile(DropFormat::DoorSys, "DOOR.SYS", kDoorSysLines));
  UseDropInfo(DropFileAsRead());
}

void ReadDorinfo() {
  DropFileAsRead() = ParseDorinfo(OpenDropFile(DropFormat::Dorinfo, DorinfoName(), kDorinfoLines));
  UseDropInfo(DropFileAsRead());
}

void ReadDoor32Sys(const std::vector<std::string>& args) {
  DropFileAsRead() = ParseDoor32Sys(OpenDropFile(DropFormat::Door32, "DOOR32.SYS", kDoor32Lines));
  UseDropInfo(DropFileAsRead());
  TakeDoor32Node(args, DropFileAsRead().Node);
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
  // Without the sysop's keyboard local mode could only wait for ever.
  if (!ConsoleHasKeyboard()) FatalError(kLocalModeWithoutTerminal);
  ConsoleRequireKeyboard(true);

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

void FatalError(const std::string& message, const std::string& logNote) {
  ConsoleSetFg(12);
  ConsoleWriteLn("");
  ConsoleWriteLn(message);
  ReportToSysop(message + logNote);
  // With nobody at a screen there is nothing to wait for.
  if (!ConsoleHasTerminal()) EndProgram(1);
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
