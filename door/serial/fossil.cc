// The DOS door's FOSSIL layer on Linux: the link for the caller's COM port (or the
// channel BROGH_LINK names), the multitasker idle calls, and the exit handler.
#include "door/serial/fossil.h"

#include "console/console.h"
#include "door/doorstate.h"
#include "door/linkconfig.h"
#include "door/serial/buffered_link.h"
#include "platform/idle.h"

std::unique_ptr<SerialLink> MakeFossilLink() {
  serial::LinkSettings settings;
  CallerLink link = CurrentCallerLink();
  settings.channel.name = link.channel;
  // Only a port the sysop named runs at the drop file's rate; a channel the BBS hands
  // over is used as the BBS set it up.
  settings.channel.setRate = link.setRate;
  settings.channel.bitRate = Door.BitRate;
  return std::make_unique<serial::BufferedLink>(settings);
}

// Linux is the multitasker: no DESQview or Windows to find, and giving up the time
// slice always blocks in poll for the rest of the slice.
void DetectMultitasker() {
  Door.UseDesqview = false;
  Door.UseReleaseCall = false;
}

void GiveTimeSlice() { idle::GiveTimeSlice(); }

void DoorExit() {
  if (!Door.LocalOnly) {
    if (SerialCarrier()) {
      SerialSend("\x1b[0m");  // the caller's terminal back to its own colours
      SerialFlush();
    } else {
      SerialPurge();
    }
    SerialClose();
  }
  RestoreCursor();
  ConsoleSetFg(7);
  ConsoleSetBg(0);
}
