#pragma once
// Waiting without burning the processor. The door's key waits poll the link and the
// keyboard; between polls they block here, in poll() on the link's and the
// keyboard's descriptors and the signal pipe, returning at once when input arrives.
// Before every block the flush hooks run, so that every byte queued for the caller
// and every change of the local screen is on its way before the program waits.

namespace idle {

enum class Source { Link, Keyboard };

// The descriptor to watch for a source, or -1 for none.
void Watch(Source source, int fd);

// Runs before every blocking wait and sleep (the link's output queue, the console mirror).
void AddFlushHook(void (*hook)());
void RunFlushHooks();

// Blocks up to timeoutMs or until a watched descriptor is readable or a signal came.
// Returns true when it woke for input or a signal.
bool WaitForInput(int timeoutMs);

// A real sleep of ms milliseconds; only a termination signal cuts it short.
void Sleep(int ms);

// Gives up the rest of the current time slice of kSliceMs: blocks until the slice
// that began at the previous call ends, or until input arrives. A loop that calls it
// runs at most about 1000 / kSliceMs times a second.
inline constexpr int kSliceMs = 25;
void GiveTimeSlice();

// After a wait woke for a termination signal: ends the program (exit code 128 + signal)
// unless it is already ending.
void CheckTermination();

// For tests: forget the watched descriptors and hooks.
void Reset();

}  // namespace idle
