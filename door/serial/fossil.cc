// Stand-in until the FOSSIL layer lands.
#include "door/serial.h"
#include "platform/idle.h"
void DetectMultitasker() {}
void GiveTimeSlice() { idle::GiveTimeSlice(); }
void DoorExit() {}
