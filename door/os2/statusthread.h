#pragma once
// The os2 door's status thread: it draws the status line on row 25 and watches the
// caller's time and carrier all the time, not only during key waits. It blocks in
// poll until something can change what it shows or checks: a wake from the main
// thread (minutes changed, the door ending), a signal, the caller's line hanging up,
// or the moment the minutes shown next change. When the time is up or the caller is
// gone it ends the program itself.

#include <cstdint>
#include <string>

// Starts the thread; the main thread takes the door lock for the rest of the run.
void StatusStart();
// Something the status line shows has changed: redraw it now.
void StatusWake();
// Sets StatusStop and waits for the thread to end (unless called on it).
void StatusShutdown();
bool StatusRunning();

// The eight-character minutes field at column 73, or empty for a value outside 0-9999.
std::string MinutesField(int minutes);
// Seconds since the start (Door.StartClock), across any midnight and month end.
int64_t SecondsUsed();

// The caller is gone: "User Hung up!  Returning to BBS!" on the sysop's screen, then
// the half-second pause before the door ends, whichever thread found it.
void SayHungUp();
