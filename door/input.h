#pragma once
// Door input: keys from the caller's link and the sysop's keyboard at once. Every key
// wait of the game goes through DoorKeyWaiting and DoorReadKey, which also watch the
// things that end a door run (carrier loss, inactivity, the time limit) and serve the
// sysop's hot keys (Alt+C chat, Alt+H hang up).

#include <cstdint>
#include <string>

inline constexpr uint8_t kBackspace = 8, kTab = 9, kLineFeed = 10, kEnter = 13, kEscape = 27;
inline constexpr uint8_t kScanAltC = 46, kScanAltH = 35;

bool DoorKeyWaiting();
// Blocks until a key is waiting on either side (true) or the monotonic clock reaches
// untilMs (false; idle::kNever waits for a key). Meanwhile it watches what
// DoorKeyWaiting watches, looking again only when something can have changed.
bool DoorWaitForKey(int64_t untilMs);
uint8_t DoorReadKey();
// The next key the line input takes (each revision has its rule: lineinput_rules.h).
uint8_t DoorReadTextKey();
// Edited line input in a field of maxLen cells in the colours fg on bg.
std::string DoorReadLine(int maxLen, int fg, int bg);
void ResetIdleTimer();
// Ends the run when the caller is gone (carrier lost, or a hang-up signal).
void EndIfCallerGone();
void CheckInactivity();
