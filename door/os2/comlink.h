#pragma once
// The os2 door's link to the caller: the COM handle of the BBS (/H, a descriptor it
// left open: a socket, pty or tty, used as it is) or the device "COM" + the drop
// file's digit, which is the channel the shared link rule picks (BROGH_LINK,
// BROGH_COMn, else standard input and output). The port's rate, format and
// handshake are never touched.

#include <memory>

#include "door/serial.h"

// The link on the caller's channel as the start-up chose it (linkconfig.h).
std::unique_ptr<SerialLink> MakeComLink();
