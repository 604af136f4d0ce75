// The door's part of the configuration file (lines 1-4) and the door switches of the
// command line. The game reads its own lines of the same file later. Lines 2 and 4
// and the switches beyond /D, /L and /N are each revision's own (startup_rules.h).
#include <cctype>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/dropfiles.h"
#include "door/linkconfig.h"
#include "door/serial.h"
#include "door/startup.h"
#include "door/startup_rules.h"
#include "door/switchvalues.h"
#include "door/text.h"
#include "door/visitlog.h"
#include "platform/exithandlers.h"
#include "platform/programend.h"
#include "platform/syslog.h"

namespace {

constexpr size_t kDoorConfigLines = 4;

uint8_t DropTypeFor(const std::string& line) {
  std::string type = TrimBoth(line);
  std::string upper = UpperCase(type);
  if (upper == "LOCAL") return 1;
  if (upper == "DOOR.SYS") return 2;
  if (upper == "DORINFO.DEF") return 3;
  if (upper == "DOOR32.SYS") return 4;
  ConfigError("The Drop file type you specified, " + Quoted(kDoorConfigRules.dropTypeQuotedInCapitals ? upper : type) +
                  ", is not valid!",
              "Valid types are: LOCAL, DOOR.SYS, DORINFO.DEF and DOOR32.SYS.");
}

}  // namespace

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void ConfigError(const std::string& first, const std::string& second) {
  ConsoleSetFg(12);
  ConsoleWrite("\a");
  ConsoleWriteLn(first);
  ConsoleWriteLn(second);
  ReportToSysop(first + " " + second);
  if (ConsoleHasTerminal()) ConsoleDelay(2000);
  EndProgram(kDoorConfigRules.configErrorExitCode);
}

void ReadSettings(const std::vector<std::string>& args) {
  Door.AnsiOn = false;
  Door.NodeNumber = 1;
  Door.MaxMinutes = kDoorConfigRules.mostMinutes;
  Door.ComPort = 0;
  Door.LocalOnly = true;
  ForgetCallerLink();
  InstallExitHandler(DoorExit);
  Door.StatusRedraw = true;
  ReadDoorConfig(args);
  NoteStartMode(Door.DropType, args);
}

void ReadDoorConfig(const std::vector<std::string>& args) {
  BeginDoorConfig();
  bool opened = false;
  std::vector<std::string> lines = ReadTextLines(Door.ConfigFileName, &opened, kDoorConfigLines);
  if (!opened) FatalError("HEY! Can't Load " + Quoted(Door.ConfigFileName) + ", which is the Config File!",
               TriedPath(Door.ConfigFileName));
  lines.resize(kDoorConfigLines);  // a missing line reads as empty

  Door.BbsName = TrimBoth(lines[0]);
  Door.DropType = DropTypeFor(lines[2]);
  ReadRevisionConfigLines(lines);
  ParseCommandLine(args);
}

// A switch is a mark (IsSwitch: the revision's) and a letter, the value follows.
// Switch letters count in either case.
void ParseCommandLine(const std::vector<std::string>& args) {
  ForgetRevisionSwitches();
  for (const std::string& arg : args) {
    if (!IsSwitch(arg)) continue;
    std::string value = arg.substr(2);
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
    switch (letter) {
      case 'D': {
        auto path = DropPathFrom(value);
        if (!path) RefuseSwitch(DropPathTooLongError());
        Door.DropPath = *path;
        break;
      }
      case 'L': Door.DropType = 1; break;
      case 'N': {
        auto node = NodeNumberFrom(value);
        if (!node) RefuseSwitch(BadNodeNumberError(value));
        Door.NodeNumber = *node;
        break;
      }
      default: TakeRevisionSwitch(letter, value); break;
    }
  }
}
