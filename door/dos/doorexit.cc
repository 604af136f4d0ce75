// The dos door's idle calls and exit handler.
#include "console/console.h"
#include "door/doorstate.h"
#include "door/serial.h"
#include "platform/idle.h"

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
