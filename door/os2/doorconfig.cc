// The os2 door's part of the configuration file (lines 1-4: BBS name, the sysop's
// name, drop-file type, inactivity minutes) and its switches, "/" or "-" and a letter:
// D L N H T I U. /N and /D values are checked as the dos door checks them.
#include <algorithm>
#include <cctype>
#include <limits>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/dropfiles.h"
#include "door/linkconfig.h"
#include "door/startup.h"
#include "door/switchvalues.h"
#include "door/text.h"
#include "platform/programend.h"
#include "platform/syslog.h"

namespace {

constexpr size_t kDoorConfigLines = 4;
constexpr int16_t kDefaultInactivityMinutes = 5;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

uint8_t DropTypeFor(const std::string& line) {
  std::string type = TrimBoth(line);
  std::string upper = UpperCase(type);
  if (upper == "LOCAL") return 1;
  if (upper == "DOOR.SYS") return 2;
  if (upper == "DORINFO.DEF") return 3;
  if (upper == "DOOR32.SYS") return 4;
  const std::string first = "The Drop file type you specified, " + Quoted(type) + ", is not valid!";
  const std::string second = "Valid types are: LOCAL, DOOR.SYS, DORINFO.DEF and DOOR32.SYS.";
  ConsoleSetFg(12);
  ConsoleWrite("\a");
  ConsoleWriteLn(first);
  ConsoleWriteLn(second);
  ReportToSysop(first + " " + second);
  if (ConsoleHasTerminal()) ConsoleDelay(2000);
  EndProgram(-1);
}

// A negative count means the default (a negative limit would end the door at its first
// key wait). A count beyond what the minutes field holds is its largest, not the
// field's wrapped-round value, which is negative too.
int16_t InactivityMinutesFrom(int32_t minutes) {
  if (minutes < 0) return kDefaultInactivityMinutes;
  return static_cast<int16_t>(std::min<int32_t>(minutes, std::numeric_limits<int16_t>::max()));
}

// Text that is no number switches the check off.
int16_t InactivityFor(const std::string& line) {
  TextNumber n = TextToInt(TrimBoth(line));
  return n.ok ? InactivityMinutesFrom(n.value) : 0;
}

// A switch value the door cannot hold exactly ends the start-up.
[[noreturn]] void SwitchRefused(const SwitchError& error) { FatalError(error.first + "\r\n" + error.second); }

}  // namespace

void ReadDoorConfig(const std::vector<std::string>& args) {
  bool opened = false;
  std::vector<std::string> lines = ReadTextLines(Door.ConfigFileName, &opened, kDoorConfigLines);
  if (!opened) {
    ConsoleSetFg(12);
    FatalError("HEY! Can't Load " + Quoted(Door.ConfigFileName) + ", which is the Config File!",
               TriedPath(Door.ConfigFileName));
  }
  lines.resize(kDoorConfigLines);  // a missing line reads as empty

  Door.BbsName = TrimBoth(lines[0]);
  Door.LocalUserName = TrimBoth(lines[1]);
  Door.DropType = DropTypeFor(lines[2]);
  Door.InactivityMinutes = InactivityFor(lines[3]);
  ParseCommandLine(args);
}

void ParseCommandLine(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (!IsSwitch(arg)) continue;
    std::string value = arg.substr(2);
    switch (std::toupper(static_cast<unsigned char>(arg[1]))) {
      case 'D': {
        auto path = DropPathFrom(value);
        if (!path) SwitchRefused(DropPathTooLongError());
        Door.DropPath = *path;
        break;
      }
      case 'L': Door.DropType = 1; break;
      case 'N': {
        auto node = NodeNumberFrom(value);
        if (!node) SwitchRefused(BadNodeNumberError(value));
        Door.NodeNumber = *node;
        break;
      }
      case 'H': Door.ComHandle = static_cast<uint32_t>(TextToInt(value).value); break;
      case 'T': Door.TimeOverride = static_cast<int16_t>(TextToInt(value).value); break;
      case 'I': Door.InactivityMinutes = InactivityMinutesFrom(TextToInt(value).value); break;
      case 'U': Door.UseAlias = true; break;
      default: break;
    }
  }
}
