#pragma once
// The caller's link of this run, as the start-up chose it (see linkchoice.h), and a
// quiet look ahead at that choice for the program's start, before the console opens:
// when the caller is on standard input and output the console must keep off them.

#include <string>
#include <vector>

#include "door/dropfiles.h"
#include "door/linkchoice.h"

void SetCallerLink(const CallerLink& link);
void ForgetCallerLink();
// The chosen link. Before the start-up chose one: the rule applied to a remote drop
// file naming COM port Door.ComPort + 1.
CallerLink CurrentCallerLink();

// True when BROGH_LINK is set: the caller is on that channel whatever port, rate or
// local flag the drop file gives.
bool CallerLinkOverridden();

// The facts the link rule needs from one drop file (dropType 2 DOOR.SYS, 3 DORINFO,
// 4 DOOR32.SYS), looking at a DOOR32.SYS handle in this process.
LinkFacts FactsFromDropFile(uint8_t dropType, const DropInfo& info);

// How this flavour's start-up reads its command line and drop file, so that the look
// ahead reads them alike (door/dos/commandlink.cc, door/os2/commandlink.cc; the os2
// door reads its drop files in door/os2/startup.cc):
// - whether an argument is a switch ("/x"; the os2 door takes "-x" too);
// - the caller's channel that the flavour's own switches name (the os2 door's /H, a
//   descriptor the BBS left open), or empty;
// - what a drop file (2 DOOR.SYS, 3 DORINFO, 4 DOOR32.SYS) says of the caller's link:
//   ComPort, LocalOnly, BitRate and the DOOR32.SYS fields.
bool IsSwitch(const std::string& arg);
std::string CommandLineChannel(const std::vector<std::string>& args);
DropInfo DropLinkInfo(uint8_t dropType, const std::vector<std::string>& lines);

// Reads the configuration's line 3, the switches /L /N /D and the drop file without a
// word on any screen, and tells which channel the caller will be on ("stdio", "fd:N",
// a device path...): the console must keep off it. Empty only for local mode (line 3
// LOCAL, /L, or a drop file that says so). When anything is unreadable or refused the
// start-up fails with its message, and the answer is where a remote caller would be
// (standard input and output unless BROGH_LINK or BROGH_COM1 says otherwise), so that
// the message never reaches a caller.
std::string CallerChannelAtStart(const std::vector<std::string>& args, const std::string& configFile);
