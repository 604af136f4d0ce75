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
  if (CallerLinkOverridden()) {
    // The BBS's own channel: its line is used as the BBS set it up.
    settings.channel.name = LinkOverride();
  } else if (Door.ComPort >= 0) {
    settings.channel.name = ChannelForComPort(Door.ComPort + 1);
    settings.channel.setRate = true;
    settings.channel.bitRate = Door.BitRate;
  }
  return std::make_unique<serial::BufferedLink>(settings);
}

bool CallerLinkOverridden() { return !LinkOverride().empty(); }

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
