// The os2 door's exit handler, run at every end of the program on whichever thread
// ended it: the status thread stops, a connected caller with ANSI gets its colours
// reset, and the link is closed, a handle the BBS passed with /H included.
#include <fcntl.h>
#include <unistd.h>

#include "door/doorstate.h"
#include "door/os2/statusthread.h"
#include "door/serial.h"

namespace {
void CloseHandedHandle() {
  int fd = static_cast<int>(Door.ComHandle);
  if (Door.ComHandle == 0 || fd <= STDERR_FILENO) return;
  if (fcntl(fd, F_GETFD) != -1) close(fd);
}
}  // namespace

void DoorExit() {
  StatusShutdown();
  if (Door.LocalOnly) return;
  if (Door.AnsiOn && SerialCarrier()) SerialSend("\x1b[0m");
  SerialClose();
  CloseHandedHandle();
}
