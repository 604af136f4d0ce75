#pragma once
// Door start-up: the configuration file (lines 1-4), the command line, the drop file
// (DOOR.SYS or DORINFOn.DEF) or the local name prompt, the link and the local screen.

#include <string>
#include <vector>

// Once at program start, after the console is ready.
void DoorDefaults();
// The whole start-up; the program sets Door.ConfigFileName and Door.ProgramName first.
void DoorInit(const std::vector<std::string>& args);

void ReadDoorConfig(const std::vector<std::string>& args);
void ParseCommandLine(const std::vector<std::string>& args);
void ReadDropFile(const std::vector<std::string>& args);
void LocalLogin(const std::vector<std::string>& args);
// Local error report: light red, the message, a two-tone signal, exit code 1.
[[noreturn]] void FatalError(const std::string& message);
