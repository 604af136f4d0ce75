// The os2 door's configuration rules: line 2 is the sysop's whole name, line 4 the
// inactivity minutes, the switches /H (the BBS's COM handle), /T (minutes), /I
// (inactivity minutes) and /U (the alias), a bad drop-file type is quoted as written,
// and configuration errors end with exit code -1.
#include <algorithm>
#include <limits>

#include "door/doorstate.h"
#include "door/startup.h"
#include "door/startup_rules.h"
#include "door/text.h"

namespace {

constexpr int16_t kDefaultInactivityMinutes = 5;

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

}  // namespace

const DoorConfigRules kDoorConfigRules = {false, -1, 9999};

void BeginDoorConfig() {}

void ReadRevisionConfigLines(const std::vector<std::string>& lines) {
  Door.LocalUserName = TrimBoth(lines[1]);
  Door.InactivityMinutes = InactivityFor(lines[3]);
}

void ForgetRevisionSwitches() {}

void TakeRevisionSwitch(char letter, const std::string& value) {
  switch (letter) {
    case 'H': Door.ComHandle = static_cast<uint32_t>(TextToInt(value).value); break;
    case 'T': Door.TimeOverride = static_cast<int16_t>(TextToInt(value).value); break;
    case 'I': Door.InactivityMinutes = InactivityMinutesFrom(TextToInt(value).value); break;
    case 'U': Door.UseAlias = true; break;
    default: break;
  }
}

// Both lines of the message on the screen, one after the other.
void RefuseSwitch(const SwitchError& error) { FatalError(error.first + "\r\n" + error.second); }
