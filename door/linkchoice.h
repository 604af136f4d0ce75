#pragma once
// Which channel the caller is on, decided once per run from what the drop file says
// and what the sysop set in the environment. Pure: the facts go in, the choice comes
// out, so the rule is tested on its own and both flavours' start-ups can use it.
//
// The rule, first match wins:
//  1. Local mode (brogh.cfg says LOCAL, or /L): no caller, no channel.
//  2. BROGH_LINK: the caller is on that channel, whatever the drop file says.
//  3. A DOOR32.SYS whose handle is a descriptor the BBS left open: that descriptor
//     (comm type 1 or 2, or type 0 when the handle is an open socket, as WWIV writes it).
//  4. The drop file says local: no caller.
//  5. BROGH_COMn for the drop file's COM port n: that channel.
//  6. Otherwise standard input and output, the way Linux BBSes start doors. A serial
//     port is never opened unless BROGH_COMn names it.

#include <functional>
#include <optional>
#include <string>

struct LinkFacts {
  bool localMode = false;      // brogh.cfg line 3 LOCAL, or /L
  bool dropSaysLocal = true;   // COM0, "0 BAUD", DOOR32 comm type 0, ...
  int comPort = 0;             // COM port of the drop file, 1-based
  int door32CommType = -1;     // DOOR32.SYS line 1; -1 for the other drop files
  int door32Handle = -1;       // DOOR32.SYS line 2
  bool handleIsOpen = false;   // that handle is a descriptor open in this process
  bool handleIsSocket = false;
};

struct CallerLink {
  bool local = true;
  std::string channel;  // "stdio", "fd:N", "connect:HOST:PORT" or a device path
  bool fromEnvironment = false;  // the sysop named it (BROGH_LINK or BROGH_COMn)
  bool setRate = false;          // a serial port named by BROGH_COMn runs at the drop file's rate
};

// Looks an environment variable up; empty or missing reads as unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvLookup ProcessEnvironment();

CallerLink ChooseCallerLink(const LinkFacts& facts, const EnvLookup& env);

// The facts about a DOOR32.SYS handle in this process: is it open, is it a socket.
void LookAtHandle(LinkFacts& facts);

// The channel is standard input or output (so the console must keep off them):
// "stdio", or a descriptor or device that is the same file as one of them.
bool ChannelIsStdio(const std::string& channel);

// Whether the terminal open on `fd` is the channel's own terminal device (/dev/tty
// standing for the process's terminal): the sysop's screen must never be drawn there.
bool TerminalIsChannel(int fd, const std::string& channel);

// Short words for the log: "local", "stdio", "fd:5 (socket)", ...
std::string DescribeLink(const CallerLink& link);
