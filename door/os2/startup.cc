// The os2 door's start-up: the defaults, then the configuration and the switches, the
// local screen, the drop file (or the sysop's name prompt), the caller's link (the
// BBS's handle or the COM device), the colours, the time check, the status thread.
#include "door/startup.h"

#include "console/console.h"
#include "door/ansilocal.h"
#include "door/consolesocket.h"
#include "door/doorstate.h"
#include "door/dropfiles.h"
#include "door/input.h"
#include "door/linkconfig.h"
#include "door/os2/comlink.h"
#include "door/os2/statusthread.h"
#include "door/output.h"
#include "door/serial.h"
#include "door/startup_rules.h"
#include "door/status.h"
#include "door/text.h"
#include "door/visitlog.h"
#include "platform/idle.h"
#include "platform/syslog.h"
#include "platform/clock.h"
#include "platform/programend.h"

namespace {

constexpr size_t kDoorSysLines = 20, kDoorSysAliasLines = 36;
constexpr size_t kDorinfoLines = 12;
constexpr size_t kDoor32Lines = 11;
constexpr int16_t kLocalMinutes = 500;

// A message of two screen lines as one line of the system log.
std::string OneLine(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
  return text;
}

const std::string& Line(const std::vector<std::string>& lines, size_t n) {
  static const std::string empty;
  return n <= lines.size() ? lines[n - 1] : empty;
}

int32_t Number(std::string_view text) { return TextToInt(text).value; }

// The port digit: the fourth character of "COM2:" / "COM2".
int16_t PortDigit(const std::string& line) {
  return static_cast<int16_t>(line.size() >= 4 ? Number(line.substr(3, 1)) : 0);
}

// A DORINFO rate: the number before the first blank ("19200 BAUD,N,8,1"); a line
// without "BAUD" is read as Linux BBSes write it ("57600", "57600,N,8,1").
uint16_t DorinfoBitRate(const std::string& line) {
  bool withBaud = UpperCase(line).find("BAUD") != std::string::npos;
  return static_cast<uint16_t>(Number(withBaud ? line.substr(0, line.find(' ')) : DorinfoRateText(line)));
}

void TakeLink(const DropInfo& link) {
  Door.ComPort = link.ComPort;
  Door.LocalOnly = link.LocalOnly;
  Door.BitRate = link.BitRate;
}

// The link rule of linkchoice.h chooses the channel; the BBS's /H handle comes before
// the drop file's port (BROGH_LINK before both). A handle is used as it is; otherwise
// the door opens "COM" + the digit.
void OpenCallerLink(const std::vector<std::string>& args) {
  if (Door.DropType != 1) {
    DropInfo& dropInfo = DropFileAsRead();  // DOOR32.SYS's handle
    dropInfo.LocalOnly = Door.LocalOnly;
    dropInfo.ComPort = Door.ComPort;
    CallerLink link = ChooseCallerLink(FactsFromDropFile(Door.DropType, dropInfo), ProcessEnvironment());
    if (std::string handle = CommandLineChannel(args); !handle.empty() && !CallerLinkOverridden()) {
      link.local = false;
      link.channel = handle;
      RefuseUnusableHandle(link, "/H");
    }
    SetCallerLink(link);
    Door.LocalOnly = link.local;
    if (Door.LocalOnly && !ConsoleHasKeyboard()) FatalError(kLocalDropFileWithoutTerminal);
  }
  if (Door.LocalOnly) return;
  if (!CurrentSerialLink()) SetSerialLink(MakeComLink());
  // A descriptor the BBS handed over that cannot carry a caller is never opened.
  const CallerLink chosen = CurrentCallerLink();
  if (chosen.refused.empty() && SerialOpen()) return;
  ReportToSysop(ChannelFailureReport(chosen));
  if (chosen.refusedHandle >= 0)
    FatalError("Unable to use the COM handle " + std::to_string(chosen.refusedHandle) + " - it is " +
               chosen.refusedWhat + ".");
  if (Door.ComHandle == 0)
    FatalError("Unable to initialise COM" + IntToText(Door.ComPort) + " - It is either being used by another\r\n" +
               "Application, is not proplerly set-up, or does not exist.");
  // A handle the BBS passed that is not open: nothing can reach the caller.
  FatalError("Unable to use the COM handle " + IntToText(static_cast<int32_t>(Door.ComHandle)) +
             " - it is not open.");
}

void TakeTime() {
  LocalTime now = Now();
  Door.StartHour = static_cast<uint16_t>(now.hour);
  Door.StartMinute = static_cast<uint16_t>(now.minute);
  Door.StartSecond = static_cast<uint16_t>(now.second);
  Door.StartClock = ClockSeconds();  // what the time limit counts from
}

}  // namespace

// What the os2 door reads of the caller's link: DOOR.SYS's port (line 1) and rate (line
// 5), DORINFO's port (line 4) and rate (line 5, 0 meaning local), DOOR32.SYS as the
// shared parser reads it. Its look ahead reads the same (door/linkconfig.h).
DropInfo DropLinkInfo(uint8_t dropType, const std::vector<std::string>& lines) {
  if (dropType == 4) return ParseDoor32Sys(lines);
  DropInfo link;
  if (dropType == 2) {
    link.ComPort = PortDigit(Line(lines, 1));
    link.BitRate = static_cast<uint16_t>(Number(Line(lines, 5)));
    link.LocalOnly = link.ComPort == 0;
  } else {
    link.ComPort = PortDigit(Line(lines, 4));
    link.BitRate = DorinfoBitRate(Line(lines, 5));
    link.LocalOnly = link.ComPort == 0 || link.BitRate == 0;
  }
  return link;
}

void DoorDefaults() {
  Door.TimeLeftMinutes = 10;
  Door.InactivityMinutes = 5;
  Door.ComPort = 0;
  Door.ComHandle = 0;
  LocalAnsiReset();
  Door.StatusLineOn = true;
  Door.StatusFg = 14;
  Door.StatusBg = 5;
  ResetIdleTimer();
  Door.KeyPending = false;
  Door.StatusStop = false;
  Door.HungUp = false;
  Door.UseAlias = false;
}

void DoorInit(const std::vector<std::string>& args) {
  Door.TimeOverride = 0;
  ReadSettings(args);

  ConsoleClear();
  ConsoleSetWindow(1, 1, 80, 24);  // row 25 is the status line
  ConsoleSetFg(7);
  ConsoleSetBg(0);

  ReadDropFile(args);
  OpenCallerLink(args);
  idle::SetHangUpCheck(EndIfCallerGone);  // a delay, too, ends when the caller leaves
  Door.CurrentFg = 7;
  Door.CurrentBg = 0;
  DoorSetColor(7);
  DoorSetBackground(0);
  Door.LineCount = 1;
  Door.TimeOutText.clear();
  if (Door.NodeNumber == 0) Door.NodeNumber = 1;
  if (Door.TimeLeftMinutes > Door.MaxMinutes) Door.TimeLeftMinutes = Door.MaxMinutes;
  if (Door.TimeOverride > 0) Door.TimeLeftMinutes = Door.TimeOverride;
  TakeTime();  // after the drop file and the name prompt: they do not count
  if (TimeLeft() < 1) {
    DoorNewLine();
    DoorWritePipeLn("|07You do not have enough time left to enter this door.");
    EndProgram(0);
  }
  LogVisitStart();
  OfferSysopConsole();
  StatusStart();
  ResetIdleTimer();
  if (Door.LocalOnly) Door.InactivityMinutes = 0;
}

void AfterDropFileRead() {}

void ReadDoorSys() {
  size_t wanted = Door.UseAlias ? kDoorSysAliasLines : kDoorSysLines;
  std::vector<std::string> lines = OpenDropFile(DropFormat::DoorSys, "DOOR.SYS", wanted);
  TakeLink(DropLinkInfo(2, lines));
  Door.NodeNumber = static_cast<uint8_t>(Number(Line(lines, 4)));
  Door.UserName = Line(lines, 10);
  Door.UserCity = Line(lines, 11);
  Door.UserPhone = Line(lines, 12);
  Door.SecurityLevel = static_cast<int16_t>(Number(Line(lines, 15)));
  Door.TimeLeftMinutes = ReadDropMinutes(Line(lines, 19)).minutes;
  Door.AnsiOn = Line(lines, 20) == "GR" || Line(lines, 20) == "RIP";
  if (Door.UseAlias) {
    std::string alias = TrimBoth(Line(lines, 36));
    if (!alias.empty()) Door.UserName = alias;
  }
}

void ReadDorinfo() {
  std::vector<std::string> lines = OpenDropFile(DropFormat::Dorinfo, DorinfoName(), kDorinfoLines);
  TakeLink(DropLinkInfo(3, lines));
  Door.UserName = Line(lines, 7);
  if (!Line(lines, 8).empty()) Door.UserName = Cut255(Door.UserName + " " + Line(lines, 8));
  Door.UserCity = Line(lines, 9);
  Door.AnsiOn = Number(Line(lines, 10)) > 0;
  Door.SecurityLevel = static_cast<int16_t>(Number(Line(lines, 11)));
  Door.TimeLeftMinutes = ReadDropMinutes(Line(lines, 12)).minutes;
}

void ReadDoor32Sys(const std::vector<std::string>& args) {
  DropInfo& dropInfo = DropFileAsRead();
  dropInfo = DropLinkInfo(4, OpenDropFile(DropFormat::Door32, "DOOR32.SYS", kDoor32Lines));
  TakeLink(dropInfo);
  Door.UserName = Door.UseAlias && !dropInfo.Alias.empty() ? dropInfo.Alias : dropInfo.UserName;
  Door.SecurityLevel = dropInfo.SecurityLevel;
  Door.TimeLeftMinutes = dropInfo.TimeLeftMinutes;
  Door.AnsiOn = dropInfo.Graphics >= 3;
  TakeDoor32Node(args, dropInfo.Node);
}

void LocalLogin(const std::vector<std::string>& /*args*/) {
  Door.LocalOnly = true;
  Door.AnsiOn = true;
  Door.TimeLeftMinutes = kLocalMinutes;
  Door.SecurityLevel = 255;
  // Without the sysop's keyboard local mode could only wait for ever.
  if (!ConsoleHasKeyboard()) FatalError(kLocalModeWithoutTerminal);
  ConsoleWriteLn("");
  DoorWritePipeLn("|09Running door locally|11....");
  DoorWritePipeLn("|11Enter your name |03[|05hit enter for " + Door.LocalUserName + "|03]");
  DoorWritePipe("|15>|07 ");
  std::string name = TrimBoth(ConsoleReadLine());
  Door.UserName = name.empty() ? Door.LocalUserName : name;
  DoorClearScreen();
}

// The sysop also finds the message in the system log and on standard error, one line;
// with nobody at a screen there is nothing to wait for.
void FatalError(const std::string& message, const std::string& logNote) {
  ConsoleSetFg(12);
  ConsoleWriteLn("");
  ConsoleWriteLn(message);
  ReportToSysop(OneLine(message) + logNote);
  if (ConsoleHasTerminal()) ConsoleDelay(1000);
  EndProgram(-1);
}
