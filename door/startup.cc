// Stand-in until start-up lands.
#include "door/startup.h"
#include "door/doorstate.h"
#include "platform/programend.h"
void DoorDefaults() {}
void DoorInit(const std::vector<std::string>&) { Door.AnsiOn = true; Door.LocalOnly = true; Door.UserName = "Local Sysop"; }
void ReadDoorConfig(const std::vector<std::string>&) {}
void ParseCommandLine(const std::vector<std::string>&) {}
void ReadDropFile(const std::vector<std::string>&) {}
void LocalLogin(const std::vector<std::string>&) {}
void FatalError(const std::string&) { EndProgram(1); }
