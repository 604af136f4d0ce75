// Stand-in until key input lands.
#include "door/input.h"
#include "console/console.h"
bool DoorKeyWaiting() { return ConsoleKeyWaiting(); }
uint8_t DoorReadKey() { return ConsoleReadKey(); }
uint8_t DoorReadTextKey() { return DoorReadKey(); }
std::string DoorReadLine(int, int, int) { return ConsoleReadLine(); }
void ResetIdleTimer() {}
void CheckInactivity() {}
