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
//     A handle that cannot be a caller's link (a file, a pipe, a listening socket, a
//     device that is no terminal, the door's own standard error) is refused: the
//     start-up ends with the reason instead of serving nobody.
//  4. The drop file says local: no caller.
//  5. BROGH_COMn for the drop file's COM port n: that channel.
//  6. Otherwise standard input and output, the way Linux BBSes start doors. A serial
//     port is never opened unless BROGH_COMn names it.

#include <functional>
#include <optional>
#include <string>

// What a descriptor handed to the door is. A caller's link is a connected socket or
// a terminal; everything else moves no caller's keys both ways.
enum class HandleKind {
  NotLookedAt,      // the facts came from elsewhere: taken as usable
  NotOpen,
  ConnectedSocket,  // any socket that is not listening
  ListeningSocket,
  Terminal,         // a pty, a console or a serial port
  RegularFile,
  Pipe,             // a pipe or FIFO: one direction only
  OtherDevice,      // a character device that is no terminal, such as /dev/null
  Directory,
  Other,            // a block device, ...
};

// What `fd` is in this process.
HandleKind KindOfHandle(int fd);
// A connected socket or a terminal (or not looked at).
bool HandleCanBeLink(HandleKind kind);
// Words for the log: "a regular file", "a listening socket", ...
std::string DescribeHandleKind(HandleKind kind);

struct LinkFacts {
  bool localMode = false;      // brogh.cfg line 3 LOCAL, or /L
  bool dropSaysLocal = true;   // COM0, "0 BAUD", DOOR32 comm type 0, ...
  int comPort = 0;             // COM port of the drop file, 1-based
  int door32CommType = -1;     // DOOR32.SYS line 1; -1 for the other drop files
  int door32Handle = -1;       // DOOR32.SYS line 2
  bool handleIsOpen = false;   // that handle is a descriptor open in this process
  bool handleIsSocket = false;
  HandleKind handleKind = HandleKind::NotLookedAt;
};

struct CallerLink {
  bool local = true;
  std::string channel;  // "stdio", "fd:N", "connect:HOST:PORT" or a device path
  bool fromEnvironment = false;  // the sysop named it (BROGH_LINK or BROGH_COMn)
  bool setRate = false;          // a serial port named by BROGH_COMn runs at the drop file's rate
  // A descriptor the BBS handed over that cannot be the caller's link: the start-up
  // ends with `refused` (the whole reason, for the log) instead of opening it.
  std::string refused;
  int refusedHandle = -1;
  std::string refusedWhat;  // "a regular file", "the door's own standard error"
};

// Looks an environment variable up; empty or missing reads as unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvLookup ProcessEnvironment();

CallerLink ChooseCallerLink(const LinkFacts& facts, const EnvLookup& env);

// The facts about a DOOR32.SYS handle in this process: is it open, is it a socket,
// what kind of file it is.
void LookAtHandle(LinkFacts& facts);

// Refuses a channel "fd:N" the BBS named in `source` (the os2 door's "/H") when the
// descriptor cannot be a caller's link, by the rule of a DOOR32.SYS handle. Standard
// input and output (0, 1) are taken as they are, and a descriptor that is not open is
// left to the channel's own failure.
void RefuseUnusableHandle(CallerLink& link, const std::string& source);

// The start-up's log line when the caller's channel cannot be used: why a handed
// descriptor was refused, else that the channel cannot be opened.
std::string ChannelFailureReport(const CallerLink& link);

// The channel is standard input or output (so the console must keep off them):
// "stdio", or a descriptor or device that is the same file as one of them.
bool ChannelIsStdio(const std::string& channel);

// Whether the terminal open on `fd` is the channel's own terminal device (/dev/tty
// standing for the process's terminal): the sysop's screen must never be drawn there.
bool TerminalIsChannel(int fd, const std::string& channel);

// Short words for the log: "local", "stdio", "fd:5 (socket)", ...
std::string DescribeLink(const CallerLink& link);
