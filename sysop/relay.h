#pragma once
// The attached terminal: brogh-console copies the door's screen from the socket to its
// terminal and the terminal's keys to the socket, untouched (the door's own key
// decoder reads them), and tells the door the terminal's size whenever it changes,
// until the sysop detaches with Ctrl+], the door ends, the terminal goes or a signal
// asks the program to end.

#include <cstddef>
#include <string_view>

inline constexpr char kDetachKey = 0x1d;  // Ctrl+], telnet's escape

enum class RelayEnd { Detached, DoorEnded, TerminalGone, Signalled };

// The part of keys typed that goes to the door: all of it, or what comes before the
// detach key (found says whether it came).
std::string_view KeysBeforeDetach(std::string_view keys, bool& found);

// Runs the copying; in and out are the terminal, door the connected socket.
RelayEnd Relay(int in, int out, int door);
