// The key calls both door revisions make alike; how a key is taken and how a wait
// blocks is each revision's own (input_rules.h).
#include "door/doorstate.h"
#include "door/input.h"
#include "door/input_rules.h"
#include "door/output.h"
#include "platform/clock.h"

uint8_t DoorReadKey() {
  uint8_t key = TakeRevisionKey();
  Door.AnswerDue = true;
  return key;
}

// Each pass looks first, so keys already taken into the link's or the console's
// queue (which wake no poll) count, and a key that comes while a pause runs out is
// found by the next call's first look, which follows at once.
bool DoorWaitForKey(int64_t untilMs) {
  SendAnswerFirst();
  for (;;) {
    if (DoorKeyWaiting()) return true;
    if (MonotonicMs() >= untilMs) return false;
    WaitForInputUntil(untilMs);
    if (MonotonicMs() >= untilMs) return false;
  }
}
