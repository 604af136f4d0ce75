#include "door/linkconfig.h"

#include <cctype>
#include <optional>

#include "door/doorstate.h"
#include "door/switchvalues.h"
#include "door/text.h"

namespace {
std::optional<CallerLink> chosen;

struct StartSwitches {
  uint8_t node = 1;
  std::string dropPath;
};

// The two switches that decide where the drop file is, read as the start-up reads
// them; nothing when the start-up refuses a value.
std::optional<StartSwitches> ReadStartSwitches(const std::vector<std::string>& args) {
  StartSwitches switches;
  for (const std::string& arg : args) {
    if (!IsSwitch(arg)) continue;
    std::string_view value = std::string_view(arg).substr(2);
    switch (std::toupper(static_cast<unsigned char>(arg[1]))) {
      case 'N': {
        std::optional<uint8_t> node = NodeNumberFrom(value);
        if (!node) return std::nullopt;
        switches.node = *node;
        break;
      }
      case 'D': {
        std::optional<std::string> path = DropPathFrom(value);
        if (!path) return std::nullopt;
        switches.dropPath = *path;
        break;
      }
      default: break;
    }
  }
  return switches;
}

std::optional<uint8_t> DropTypeOf(const std::string& line) {
  std::string type = UpperCase(TrimBoth(line));
  if (type == "LOCAL") return 1;
  if (type == "DOOR.SYS") return 2;
  if (type == "DORINFO.DEF") return 3;
  if (type == "DOOR32.SYS") return 4;
  return std::nullopt;
}
}  // namespace

void SetCallerLink(const CallerLink& link) { chosen = link; }
void ForgetCallerLink() { chosen.reset(); }

CallerLink CurrentCallerLink() {
  if (chosen) return *chosen;
  LinkFacts facts;
  facts.dropSaysLocal = false;
  facts.comPort = Door.ComPort + 1;
  return ChooseCallerLink(facts, ProcessEnvironment());
}

bool CallerLinkOverridden() { return ProcessEnvironment()("BROGH_LINK").has_value(); }

LinkFacts FactsFromDropFile(uint8_t dropType, const DropInfo& info) {
  LinkFacts facts;
  facts.dropSaysLocal = info.LocalOnly;
  facts.comPort = info.ComPort;
  if (dropType == 4) {
    facts.door32CommType = info.Door32CommType;
    facts.door32Handle = info.Door32Handle;
    LookAtHandle(facts);
  }
  return facts;
}

namespace {
bool HasLocalSwitch(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (IsSwitch(arg) && std::toupper(static_cast<unsigned char>(arg[1])) == 'L') return true;
  return false;
}

// Where the rule puts a remote caller when nothing more is known: BROGH_LINK, else
// BROGH_COM1, else standard input and output.
std::string DefaultRemoteChannel() {
  LinkFacts facts;
  facts.dropSaysLocal = false;
  facts.comPort = 1;
  return ChooseCallerLink(facts, ProcessEnvironment()).channel;
}

// The caller's channel as the start-up will choose it; empty for local mode. Local
// mode is only taken when it is certain: a run that cannot tell (brogh.cfg missing,
// its line 3 bad, a switch refused, the drop file unreadable or holding no caller, a
// handle that cannot be the caller's) fails in the start-up, and its error screen
// must not land on a caller's terminal.
std::string CallerChannel(const std::vector<std::string>& args, const std::string& configFile) {
  bool opened = false;
  std::vector<std::string> config = ReadTextLines(configFile, &opened, 3);
  uint8_t type = config.size() >= 3 ? DropTypeOf(config[2]).value_or(0) : 0;  // 0: unknown
  if (HasLocalSwitch(args) || type == 1) return "";
  if (std::string own = CommandLineChannel(args); !own.empty() && !CallerLinkOverridden()) return own;
  std::optional<StartSwitches> switches = ReadStartSwitches(args);
  if (type == 0 || !switches) return DefaultRemoteChannel();
  std::string name = type == 2   ? "DOOR.SYS"
                     : type == 3 ? "DORINFO" + WordToText(switches->node) + ".DEF"
                                 : "DOOR32.SYS";
  std::vector<std::string> lines = ReadTextLines(switches->dropPath + name, &opened, 20);
  DropFormat format = type == 2 ? DropFormat::DoorSys : type == 3 ? DropFormat::Dorinfo : DropFormat::Door32;
  if (!opened || !CallerlessDropFile(format, lines, name).empty()) return DefaultRemoteChannel();
  CallerLink link = ChooseCallerLink(FactsFromDropFile(type, DropLinkInfo(type, lines)), ProcessEnvironment());
  // A handle that cannot be the caller's tells nothing of where the caller is.
  if (!link.refused.empty()) return DefaultRemoteChannel();
  return link.channel;
}
}  // namespace

std::string CallerChannelAtStart(const std::vector<std::string>& args, const std::string& configFile) {
  // A file that fails to read here fails again in the start-up, which reports it.
  try {
    return CallerChannel(args, configFile);
  } catch (...) {
    return HasLocalSwitch(args) ? "" : DefaultRemoteChannel();
  }
}
