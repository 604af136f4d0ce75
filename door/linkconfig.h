#pragma once
// Which Linux channel stands for a COM port, from the environment: BROGH_LINK (the
// caller's channel for this run, whatever the drop file says) and BROGH_COMn (the
// channel of COM port n): a device path (a serial port or a pty), "fd:N" (a socket,
// pty or tty the BBS left open; "fd:N:raw" for a socket without telnet) or "stdio";
// otherwise /dev/ttyS(n-1).

#include <string>

// The channel name for COM port n (1-based), before BROGH_LINK is considered.
std::string ChannelForComPort(int port);
// BROGH_LINK when set, else empty.
std::string LinkOverride();
// True when the caller may be on standard input and output (so the console must not
// use them): a channel that names stdio, or is the same file as standard input or output.
bool LinkUsesStdio();
