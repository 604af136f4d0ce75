// The dos door's idle calls and exit handler.
#include "console/console.h"
#include "door/doorstate.h"
#include "door/serial.h"
#include "platform/idle.h"

// Linux is the multitasker: no DESQview or Windows to find, and a door that blocks in
// poll while it waits has no time slice to give up (the call only looks for a
// termination signal).
void DetectMultitasker() {
  Door.UseDesqview = false;
  Door.UseReleaseCall = false;
}

void GiveTimeSlice() { idle::GiveTimeSlice(); }

// The flush and the close share one bounded moment (buffered_link.h): a caller who
// reads nothing cannot hold the node.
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
