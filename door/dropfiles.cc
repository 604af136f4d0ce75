// Stand-in until the drop-file readers land.
#include "door/dropfiles.h"
DropInfo ParseDoorSys(const std::vector<std::string>&) { return {}; }
DropInfo ParseDorinfo(const std::vector<std::string>&) { return {}; }
std::vector<std::string> ReadTextLines(const std::string&, bool* opened, size_t) { if (opened) *opened = false; return {}; }
