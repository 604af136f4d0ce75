// brogh's start: the help request and every way a start-up can fail, with the exit
// code a BBS gets back. A failure that leaves the door unable to tell local mode from
// a caller on its standard input and output (the way Linux BBSes start doors) is
// never drawn there: it is found in the door's log file, brogh.log.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "tests/e2e/door_run.h"

namespace e2e {
namespace {

const char* const kHelpText =
    "         Quib's Hangman Version 1.3\n"
    "         ---------------------------\n"
    "\n"
    "/?   - This screen \n"
    "/B#  - Sets the locked baud rate to #, ex. brogh.exe /B57600 \n"
    "/D?  - Path to where the Drop file is found, ex. brogh.exe /Dc:\\bbs \n"
    "/L   - Local Mode \n"
    "/Nx  - x is the node number, ex. brogh.exe /N1 \n"
    "/Hx  - Used for passing a hot OS/2 com handle to door\n";

// What the program wrote from the help's first line on, line ends as "\n".
std::string HelpPart(const std::string& transcript) {
  size_t start = transcript.find("         Quib's Hangman");
  if (start == std::string::npos) return "";
  std::string text = transcript.substr(start);
  std::erase(text, '\r');
  return text;
}

struct HelpCase {
  Flavour flavour;
  const char* arg;
};
std::ostream& operator<<(std::ostream& out, const HelpCase& c) {
  return out << c.flavour << " " << c.arg;
}

class BroghHelp : public DoorRun, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(BroghHelp, PrintsTheNineLinesAndTouchesNothing) {
  auto brogh = StartBrogh(GetParam().flavour, {GetParam().arg, "/L"});
  EXPECT_EQ(brogh->WaitForExit(), 1);
  EXPECT_EQ(HelpPart(brogh->Transcript()), kHelpText) << brogh->Transcript();
  // Run where there is no brogh.cfg: nothing was read, nothing was made.
  EXPECT_TRUE(dir.Files().empty());
  EXPECT_TRUE(brogh->TerminalModesRestored()) << brogh->ModesReport();
}

INSTANTIATE_TEST_SUITE_P(Requests, BroghHelp,
                         ::testing::Values(HelpCase{kDos, "/?"}, HelpCase{kDos, "?"},
                                           HelpCase{kOs2, "?"}, HelpCase{kOs2, "/?"}));

// Arguments that only look like the help request go to the door, which then wants
// its configuration file (and, not knowing whether a caller is on its terminal, says
// so in its log only).
class BroghNotHelp : public DoorRun, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(BroghNotHelp, GoesToTheDoorStartUp) {
  auto brogh = StartBrogh(GetParam().flavour, {GetParam().arg});
  EXPECT_EQ(brogh->WaitForExit(), GetParam().flavour.startupErrorCode);
  EXPECT_EQ(HelpPart(brogh->Transcript()), "");
  ASSERT_TRUE(dir.Exists("brogh.log"));
  EXPECT_NE(dir.Read("brogh.log").find("HEY! Can't Load \"brogh.cfg\", which is the Config File!"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Lookalikes, BroghNotHelp,
                         ::testing::Values(HelpCase{kDos, "/?X"}, HelpCase{kDos, "-?"},
                                           HelpCase{kDos, "??"}, HelpCase{kOs2, "/?X"},
                                           HelpCase{kOs2, "/H"}));

// Start-up failures: a message on the sysop's screen in light red, then the exit; or,
// where the terminal may be a caller's, not a byte there and the message in the log.
struct StartupFailure {
  const char* name;
  std::function<void(RunDir&)> setUp;
  std::vector<std::string> args;
  Env env;
  std::vector<std::string> dosLines;  // empty: the dos flavour starts fine
  std::vector<std::string> os2Lines;  // empty: the os2 flavour starts fine
  // The file the start-up looked for, named with its full path in the log; or none.
  const char* triedFile = nullptr;
  // Local mode is certain (line 3 LOCAL) or the caller is elsewhere (BROGH_COM1), so
  // the terminal the door started on is the sysop's.
  bool sysopsScreen = false;
};

ConfigFile WithDropType(const std::string& type) {
  ConfigFile config;
  config.dropType = type;
  return config;
}

const char* const kNoConfig = "HEY! Can't Load \"brogh.cfg\", which is the Config File!";
const char* const kNoDoorSys = "HEY! DOOR.SYS Can't be opened for input!";

void MakeLink(const std::string& target, const std::string& path) { ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0); }
void MakeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }
void MakeDirectory(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }

const StartupFailure kFailures[] = {
    {"NoConfigFile",
     [](RunDir&) {},
     {},
     {},
     {"HEY! Can't Load \"brogh.cfg\", which is the Config File!"},
     {"HEY! Can't Load \"brogh.cfg\", which is the Config File!"},
     "brogh.cfg"},
    // The dos flavour quotes the line upper-cased, the os2 flavour as written.
    {"BadDropFileType",
     [](RunDir& d) { d.WriteConfig(WithDropType(" door.bad ")); },
     {},
     {},
     {"The Drop file type you specified, \"DOOR.BAD\", is not valid!",
      "Valid types are: LOCAL, DOOR.SYS, DORINFO.DEF and DOOR32.SYS."},
     {"The Drop file type you specified, \"door.bad\", is not valid!",
      "Valid types are: LOCAL, DOOR.SYS, DORINFO.DEF and DOOR32.SYS."}},
    // Line 4 is the bit rate in the dos flavour only; the message names the file.
    {"BadRateLine",
     [](RunDir& d) {
       ConfigFile config;
       config.line4 = "02400";
       d.WriteConfig(config);
     },
     {},
     {},
     {"BPS Rate in config file, \"brogh.cfg\", is not valid!",
      "Valid rates are: 2400, 4800, 9600, 19200, 38400, 57600, and 115200."},
     {},
     nullptr,
     true},
    // The same under a BBS: line 3 names a drop file, and the caller may be right here.
    {"BadRateLineWithDoorSys",
     [](RunDir& d) {
       ConfigFile config = WithDropType("DOOR.SYS");
       config.line4 = "14400";
       d.WriteConfig(config);
       d.Write("DOOR.SYS", DoorSysFile{}.Text());
     },
     {},
     {},
     {"BPS Rate in config file, \"brogh.cfg\", is not valid!",
      "Valid rates are: 2400, 4800, 9600, 19200, 38400, 57600, and 115200."},
     {}},
    {"NoDoorSys",
     [](RunDir& d) { d.WriteConfig(WithDropType("DOOR.SYS")); },
     {},
     {},
     {"HEY! DOOR.SYS Can't be opened for input!"},
     {"HEY! DOOR.SYS Can't be opened for input!"},
     "DOOR.SYS"},
    {"NoDoorSysInTheDropFolder",
     [](RunDir& d) {
       d.WriteConfig(WithDropType("DOOR.SYS"));
       MakeDirectory(d.PathOf("node7"));
     },
     {"/N7", "/Dnode7"},
     {},
     {"HEY! DOOR.SYS Can't be opened for input!"},
     {"HEY! DOOR.SYS Can't be opened for input!"},
     "node7/DOOR.SYS"},
    {"NoDorinfo",
     [](RunDir& d) { d.WriteConfig(WithDropType("DORINFO.DEF")); },
     {},
     {},
     {"HEY! DORINFO1.DEF Can't be opened for input!"},
     {"HEY! DORINFO1.DEF Can't be opened for input!"},
     "DORINFO1.DEF"},
    {"NoDorinfoOfNode3",
     [](RunDir& d) {
       d.WriteConfig(WithDropType("dorinfo.def"));
       d.Write("DORINFO1.DEF", DorinfoFile{}.Text());
     },
     {"/N3"},
     {},
     {"HEY! DORINFO3.DEF Can't be opened for input!"},
     {"HEY! DORINFO3.DEF Can't be opened for input!"},
     "DORINFO3.DEF"},
    // Names that stand for something no text file is: refused at once, never read
    // for ever or waited on.
    {"ConfigIsALinkToDevZero",
     [](RunDir& d) { MakeLink("/dev/zero", d.PathOf("brogh.cfg")); },
     {},
     {},
     {kNoConfig},
     {kNoConfig}},
    {"ConfigIsAFifo",
     [](RunDir& d) { MakeFifo(d.PathOf("brogh.cfg")); },
     {},
     {},
     {kNoConfig},
     {kNoConfig}},
    {"ConfigIsADirectory",
     [](RunDir& d) { MakeDirectory(d.PathOf("brogh.cfg")); },
     {},
     {},
     {kNoConfig},
     {kNoConfig}},
    {"DoorSysIsALinkToDevZero",
     [](RunDir& d) {
       d.WriteConfig(WithDropType("DOOR.SYS"));
       MakeLink("/dev/zero", d.PathOf("DOOR.SYS"));
     },
     {},
     {},
     {kNoDoorSys},
     {kNoDoorSys}},
    {"DoorSysIsAFifo",
     [](RunDir& d) {
       d.WriteConfig(WithDropType("DOOR.SYS"));
       MakeFifo(d.PathOf("DOOR.SYS"));
     },
     {},
     {},
     {kNoDoorSys},
     {kNoDoorSys}},
    {"DorinfoIsADirectory",
     [](RunDir& d) {
       d.WriteConfig(WithDropType("DORINFO.DEF"));
       MakeDirectory(d.PathOf("DORINFO1.DEF"));
     },
     {},
     {},
     {"HEY! DORINFO1.DEF Can't be opened for input!"},
     {"HEY! DORINFO1.DEF Can't be opened for input!"}},
    {"SerialPortMissing",
     [](RunDir& d) {
       d.WriteConfig(WithDropType("DOOR.SYS"));
       d.Write("DOOR.SYS", DoorSysFile{}.Text());
     },
     {},
     {{"BROGH_COM1", "/nonexistent/ttyS99"}},
     {"You need a FOSSIL DRIVER to run this DOOR!"},
     {"Unable to initialise COM1 - It is either being used by another",
      "Application, is not proplerly set-up, or does not exist."},
     nullptr,
     true},
};

struct FailureCase {
  Flavour flavour;
  const StartupFailure* failure;
  bool linkStdio;  // BROGH_LINK=stdio, as a Synchronet sysop may set it
};
std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
  return out << c.flavour << " " << c.failure->name << (c.linkStdio ? " BROGH_LINK=stdio" : "");
}

class BroghStartupFailure : public DoorRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BroghStartupFailure, ShowsItsMessageAndEnds) {
  const Flavour& flavour = GetParam().flavour;
  const StartupFailure& failure = *GetParam().failure;
  const auto& lines = flavour.Os2() ? failure.os2Lines : failure.dosLines;
  failure.setUp(dir);
  Env env = failure.env;
  if (GetParam().linkStdio) env.emplace_back("BROGH_LINK", "stdio");
  auto brogh = StartBrogh(flavour, failure.args, env);

  // The log file in the door's directory has the message, as one line, and the file
  // that was looked for with its full path.
  std::string logged;
  for (const auto& line : lines) logged += (logged.empty() ? "" : " ") + line;
  if (failure.triedFile) logged += std::string(" (tried ") + dir.PathOf(failure.triedFile) + ")";
  auto inLog = [&] { return dir.Exists("brogh.log") && dir.Read("brogh.log").find(logged) != std::string::npos; };

  if (!failure.sysopsScreen) {
    // The terminal may be the caller's: not a byte of the sysop's screen, no bell,
    // no colour, no cursor sequence.
    EXPECT_EQ(brogh->WaitForExit(), flavour.startupErrorCode);
    EXPECT_EQ(brogh->Transcript(), "");
    EXPECT_TRUE(brogh->TerminalModesRestored()) << brogh->ModesReport();
    EXPECT_TRUE(inLog()) << logged << "\n" << (dir.Exists("brogh.log") ? dir.Read("brogh.log") : "no brogh.log");
    EXPECT_NE(dir.Read("brogh.log").find("start-up failed, exit code " + std::to_string(flavour.startupErrorCode)),
              std::string::npos);
    EXPECT_FALSE(dir.Exists("scores.dat"));
    return;
  }
  for (const auto& line : lines) {
    ASSERT_TRUE(Shows(*brogh, line));
  }
  auto at = brogh->Find(lines.front());
  ASSERT_TRUE(at);
  EXPECT_EQ(at->col, 1);
  EXPECT_TRUE(ColoursAt(*brogh, at->col, at->row, {12, 0}));
  // A message of two lines stands on two consecutive rows.
  if (lines.size() == 2) {
    EXPECT_EQ(brogh->Find(lines[1]), (Position{1, at->row + 1}));
  }
  EXPECT_EQ(brogh->WaitForExit(), flavour.startupErrorCode);
  EXPECT_TRUE(brogh->TerminalModesRestored()) << brogh->ModesReport();
  EXPECT_TRUE(brogh->CursorShownAtEnd());
  EXPECT_TRUE(inLog()) << logged;
  // A failed start-up leaves the folder as it was, but for the log.
  EXPECT_FALSE(dir.Exists("scores.dat"));
}

std::vector<FailureCase> AllFailureCases() {
  std::vector<FailureCase> cases;
  for (const auto& failure : kFailures) {
    for (const Flavour& flavour : {kDos, kOs2}) {
      const auto& lines = flavour.Os2() ? failure.os2Lines : failure.dosLines;
      if (lines.empty()) continue;
      cases.push_back({flavour, &failure, false});
      // BROGH_LINK would give a caller to the serial port's case, and has no say in local mode.
      if (!failure.sysopsScreen) cases.push_back({flavour, &failure, true});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, BroghStartupFailure, ::testing::ValuesIn(AllFailureCases()),
                         [](const auto& p) {
                           return std::string(p.param.flavour.name) + "_" + p.param.failure->name +
                                  (p.param.linkStdio ? "_LinkStdio" : "");
                         });

// Configuration files a sysop may well write that must be accepted.
struct GoodConfig {
  const char* name;
  ConfigFile config;
};

ConfigFile LfLinesWithBlanks() {
  ConfigFile config;
  config.crlf = false;
  config.dropType = "  local ";
  config.line4 = "2400 ";
  return config;
}

const GoodConfig kGoodConfigs[] = {
    {"CrLfLines", ConfigFile{}},
    {"LfLinesTrimmed", LfLinesWithBlanks()},
};

class BroghAcceptsConfig : public DoorRun,
                           public ::testing::WithParamInterface<std::tuple<Flavour, int>> {};

TEST_P(BroghAcceptsConfig, ReachesTheNamePrompt) {
  const auto& [flavour, index] = GetParam();
  dir.WriteConfig(kGoodConfigs[index].config);
  auto brogh = StartBrogh(flavour);
  EXPECT_TRUE(Shows(*brogh, "Running door locally...."));
  EXPECT_TRUE(Shows(*brogh, "Enter your name [hit enter for Test Sysop]"));
}

INSTANTIATE_TEST_SUITE_P(Configs, BroghAcceptsConfig,
                         ::testing::Combine(::testing::Values(kDos, kOs2), ::testing::Range(0, 2)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + "_" +
                                  kGoodConfigs[std::get<1>(p.param)].name;
                         });

}  // namespace
}  // namespace e2e
