#pragma once
// The DOS door's FOSSIL layer, carried out on the Linux channels: COM port
// the caller's channel the start-up chose (linkchoice.h): BROGH_LINK, a DOOR32.SYS
// handle, BROGH_COMn for the drop file's COM port, or standard input and output.

#include <memory>

#include "door/serial.h"

// The link for the caller of this run; its Open() sets the channel up (raw mode,
// rate) and fails cleanly when the channel is missing or busy.
std::unique_ptr<SerialLink> MakeFossilLink();

