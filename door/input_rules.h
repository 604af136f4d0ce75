#pragma once
// What each door revision does its own way in the key input (door/dos/input.cc,
// door/os2/input.cc): how a key is taken from the two sides, and how a wait blocks.
// The calls both revisions make alike are door/keywait.cc.

#include <cstdint>

// Blocks until a key comes from either side and returns it (0 and then the scan code
// for a local extended key), serving the sysop's hot keys on the way.
uint8_t TakeRevisionKey();
// One pause of a key wait: blocks until input may be waiting, a signal came, the
// revision's next look is due, or the monotonic clock reaches untilMs.
void WaitForInputUntil(int64_t untilMs);
