// The door's part of the configuration file (lines 1-4) and the door switches of the
// command line. The game reads its own lines of the same file later.
#include <cctype>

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
uint16_t lockedBitRate = 0;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A configuration error: light red, a beep, two lines, time to read them, exit code 1.
// The sysop also finds it in the system log; with nobody at a screen there is
// nothing to wait for.
[[noreturn]] void ConfigError(const std::string& first, const std::string& second) {
  ConsoleSetFg(12);
  ConsoleWrite("\a");
  ConsoleWriteLn(first);
  ConsoleWriteLn(second);
  ReportToSysop(first + " " + second);
  if (ConsoleHasTerminal()) ConsoleDelay(2000);
  EndProgram(1);
}

uint8_t DropTypeFor(const std::string& line) {
  std::string type = UpperCase(TrimBoth(line));
  if (type == "LOCAL") return 1;
  if (type == "DOOR.SYS") return 2;
  if (type == "DORINFO.DEF") return 3;
  if (type == "DOOR32.SYS") return 4;
  ConfigError("The Drop file type you specified, " + Quoted(type) + ", is not valid!",
              "Valid types are: LOCAL, DOOR.SYS, DORINFO.DEF and DOOR32.SYS.");
}

int32_t ConfigRateFor(const std::string& line) {
  std::string rate = TrimBoth(line);
  for (const char* valid : {"0", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})
    if (rate == valid) return TextToInt(rate).value;
  // The message names the file, not the bad value.
  ConfigError("BPS Rate in config file, " + Quoted(Door.ConfigFileName) + ", is not valid!",
              "Valid rates are: 2400, 4800, 9600, 19200, 38400, 57600, and 115200.");
}

[[noreturn]] void SwitchRefused(const SwitchError& error) { ConfigError(error.first, error.second); }

}  // namespace

uint16_t LockedBitRate() { return lockedBitRate; }

void ReadDoorConfig(const std::vector<std::string>& args) {
  Door.LocalFirstName.clear();
  Door.LocalLastName.clear();
  Door.BbsName.clear();
  Door.DropType = 1;
  Door.ConfigBitRate = 0;

  bool opened = false;
  std::vector<std::string> lines = ReadTextLines(Door.ConfigFileName, &opened, kDoorConfigLines);
  if (!opened) FatalError("HEY! Can't Load " + Quoted(Door.ConfigFileName) + ", which is the Config File!",
               TriedPath(Door.ConfigFileName));
  lines.resize(kDoorConfigLines);  // a missing line reads as empty

  Door.BbsName = TrimBoth(lines[0]);
  std::string name = TrimBoth(lines[1]);
  Door.LocalFirstName = SplitAt(' ', name);
  Door.LocalLastName = name;
  Door.DropType = DropTypeFor(lines[2]);
  Door.ConfigBitRate = ConfigRateFor(lines[3]);
  ParseCommandLine(args);
}

// A switch is "/" and a letter, the value follows. Switch letters count in either case.
void ParseCommandLine(const std::vector<std::string>& args) {
  lockedBitRate = 0;
  for (const std::string& arg : args) {
    if (!IsSwitch(arg)) continue;
    std::string value = arg.substr(2);
    switch (std::toupper(static_cast<unsigned char>(arg[1]))) {
      case 'B': {
        TextNumber rate = TextToInt(value);
        lockedBitRate = rate.value > 0 ? static_cast<uint16_t>(rate.value) : 0;
        break;
      }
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
      default: break;
    }
  }
}
