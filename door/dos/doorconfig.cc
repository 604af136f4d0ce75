// The dos door's configuration rules: line 2 is the sysop's first and last name, line
// 4 the bit rate (one of the rates a FOSSIL sets, or 0), /B locks the link's rate, a
// bad drop-file type is quoted in capitals, and every configuration error ends with
// exit code 1.
#include "door/doorstate.h"
#include "door/startup.h"
#include "door/startup_rules.h"
#include "door/text.h"

namespace {

uint16_t lockedBitRate = 0;

int32_t ConfigRateFor(const std::string& line) {
  std::string rate = TrimBoth(line);
  for (const char* valid : {"0", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})
    if (rate == valid) return TextToInt(rate).value;
  // The message names the file, not the bad value.
  ConfigError("BPS Rate in config file, " + Quoted(Door.ConfigFileName) + ", is not valid!",
              "Valid rates are: 2400, 4800, 9600, 19200, 38400, 57600, and 115200.");
}

}  // namespace

const DoorConfigRules kDoorConfigRules = {true, 1, 999};

uint16_t LockedBitRate() { return lockedBitRate; }

void BeginDoorConfig() {
  Door.LocalFirstName.clear();
  Door.LocalLastName.clear();
  Door.BbsName.clear();
  Door.DropType = 1;
  Door.ConfigBitRate = 0;
}

void ReadRevisionConfigLines(const std::vector<std::string>& lines) {
  std::string name = TrimBoth(lines[1]);
  Door.LocalFirstName = SplitAt(' ', name);
  Door.LocalLastName = name;
  Door.ConfigBitRate = ConfigRateFor(lines[3]);
}

void ForgetRevisionSwitches() { lockedBitRate = 0; }

void TakeRevisionSwitch(char letter, const std::string& value) {
  if (letter != 'B') return;
  TextNumber rate = TextToInt(value);
  lockedBitRate = rate.value > 0 ? static_cast<uint16_t>(rate.value) : 0;
}

void RefuseSwitch(const SwitchError& error) { ConfigError(error.first, error.second); }
