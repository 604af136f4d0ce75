#pragma once
// Door start-up: the configuration file (lines 1-4), the command line, the drop file
// (DOOR.SYS, DORINFOn.DEF or DOOR32.SYS) or the local name prompt, the link and the local screen.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pathparts.h"

// Once at program start, after the console is ready.
void DoorDefaults();
// The whole start-up; the program sets Door.ConfigFileName and Door.ProgramName first.
void DoorInit(const std::vector<std::string>& args);

void ReadDoorConfig(const std::vector<std::string>& args);
void ParseCommandLine(const std::vector<std::string>& args);
void ReadDropFile(const std::vector<std::string>& args);
// DropPath + "DOOR.SYS" / "DORINFOn.DEF" (found under any case) into the door state.
void ReadDoorSys();
void ReadDorinfo();
// DropPath + "DOOR32.SYS"; its node line counts unless the arguments hold /N.
void ReadDoor32Sys(const std::vector<std::string>& args);
void LocalLogin(const std::vector<std::string>& args);

// The rate of the /B switch, 0 when none was given. It overrides the drop file's rate
// for the link: the sysop asked for the port to be locked at it.
uint16_t LockedBitRate();

// Local mode, with its name prompt or from a drop file that says the caller is local
// (COM0, "0 BAUD"), is for the sysop at the door's screen. Without that terminal no
// key could ever come and the run could only wait: these end the start-up instead.
inline constexpr const char* kLocalModeWithoutTerminal =
    "Local mode needs the sysop's terminal, and there is none: standard input and "
    "output are not a terminal, and BROGH_CONSOLE names no terminal that opens.";
inline constexpr const char* kLocalDropFileWithoutTerminal =
    "The drop file says the caller is local, and there is no sysop's terminal: set "
    "BROGH_LINK=stdio for a caller on standard input and output.";

// Local error report: light red, the message, a two-tone signal, exit code 1. The
// sysop's log gets the message followed by `logNote` (which file was looked for).
[[noreturn]] void FatalError(const std::string& message, const std::string& logNote = "");

// The log note for a file the start-up could not open: " (tried /full/path)".
inline std::string TriedPath(const std::string& path) { return " (tried " + AbsolutePath(path) + ")"; }
