#pragma once
// What each door revision does its own way at start-up (door/dos/doorconfig.cc,
// door/os2/doorconfig.cc, door/dos/startup.cc, door/os2/startup.cc). The steps both
// revisions take alike are door/doorconfig.cc (the configuration file and the /D, /L
// and /N switches) and door/dropfileread.cc (opening and checking the drop file).

#include <cstdint>
#include <string>
#include <vector>

#include "door/dropfiles.h"
#include "door/switchvalues.h"

struct DoorConfigRules {
  // A bad drop-file type is quoted as written (os2) or in capitals (dos).
  bool dropTypeQuotedInCapitals;
  int configErrorExitCode;  // dos 1, os2 -1 (seen as 255)
  int16_t mostMinutes;      // the most minutes a visit may have: dos 999, os2 9999
};
extern const DoorConfigRules kDoorConfigRules;

// The first step of every start-up: the door state for a visit not yet known, the
// configuration file and the switches, and the log's word on how the door runs.
void ReadSettings(const std::vector<std::string>& args);

// Before the configuration file is read.
void BeginDoorConfig();
// Line 2 (the sysop's name) and line 4 (dos: the bit rate; os2: the inactivity
// minutes) of the configuration file, after lines 1 and 3.
void ReadRevisionConfigLines(const std::vector<std::string>& lines);
// Before the switches are read: forgets what an earlier reading set.
void ForgetRevisionSwitches();
// A switch only the revision knows (the letter in capitals); others are ignored.
void TakeRevisionSwitch(char letter, const std::string& value);
// A /D or /N value the door cannot hold exactly ends the start-up.
[[noreturn]] void RefuseSwitch(const SwitchError& error);

// A configuration error: light red, a beep, two lines, time to read them, the
// revision's exit code. The sysop also finds it in the log; with nobody at a screen
// there is nothing to wait for.
[[noreturn]] void ConfigError(const std::string& first, const std::string& second);
std::string Quoted(const std::string& text);

// After the drop file (or the name prompt): what the revision makes of the fields.
void AfterDropFileRead();

// The drop file as read, for the link rule.
DropInfo& DropFileAsRead();
std::string DorinfoName();
// Door.DropPath + name, read: a file that does not open, or names no caller, ends the
// start-up with the message the sysop needs.
std::vector<std::string> OpenDropFile(DropFormat format, const std::string& name, size_t maxLines);
// DOOR32.SYS's node counts unless the command line named one.
void TakeDoor32Node(const std::vector<std::string>& args, uint8_t node);
