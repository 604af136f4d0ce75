// The dos door's command line and drop files as its start-up reads them: switches
// begin with "/", no switch names the caller's channel, and the drop files are read
// by the shared parsers.
#include "door/linkconfig.h"

bool IsSwitch(const std::string& arg) { return arg.size() >= 2 && arg[0] == '/'; }

std::string CommandLineChannel(const std::vector<std::string>& /*args*/) { return ""; }

DropInfo DropLinkInfo(uint8_t dropType, const std::vector<std::string>& lines) {
  switch (dropType) {
    case 2: return ParseDoorSys(lines);
    case 3: return ParseDorinfo(lines);
    default: return ParseDoor32Sys(lines);
  }
}
