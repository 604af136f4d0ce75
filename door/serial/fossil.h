#pragma once
// The DOS door's FOSSIL layer, carried out on the Linux channels: COM port
// Door.ComPort + 1 (FOSSIL numbering, 0 = COM1) is the channel that BROGH_COMn names,
// or /dev/ttyS(n-1); BROGH_LINK names the caller's channel for the run instead.

#include <memory>

#include "door/serial.h"

// The link for the caller of this run; its Open() sets the channel up (raw mode,
// rate) and fails cleanly when the channel is missing or busy.
std::unique_ptr<SerialLink> MakeFossilLink();

// True when BROGH_LINK is set: the caller is on that channel whatever port, rate or
// local flag the drop file gives.
bool CallerLinkOverridden();
