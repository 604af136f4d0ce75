// Key input from both sides. A remote byte is returned in the pass in which it
// arrives; the local keyboard is looked at only in passes without one. The sysop's
// hot keys (Alt+C chat, Alt+H hang up) are served here and never reach the program.
#include "door/input.h"
#include "door/input_rules.h"

#include <algorithm>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/output.h"
#include "door/serial.h"
#include "door/status.h"
#include "door/text.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/programend.h"
#include "platform/signals.h"

namespace {

constexpr int32_t kSecondsPerDay = 86400;

}  // namespace

// The caller is gone: the link lost its carrier (a hang-up signal drops it too), or,
// in local mode, the sysop's terminal hung up. Either ends the run.
void EndIfCallerGone() {
  if (!Door.LocalOnly && !SerialCarrier()) {
    ConsoleWriteLn("");
    ConsoleWriteLn("User Hung up!  Returning to BBS!");
    Door.HungUp = true;
    EndProgram(0);
  }
  if (Door.LocalOnly && HangupSignalled()) EndProgram(0);
}

namespace {

// Alt+C: opens the chat, or inside it ends the chat. Returns true when the key wait
// has to return (a 0 that ends the running chat).
bool ChatKey() {
  if (Door.InChat) {
    Door.EndChat = true;
    return true;
  }
  Door.InChat = true;
  if (Door.ChatHook) {
    Door.ChatHook();
  } else {
    SysopChat();
  }
  Door.InChat = false;
  return false;
}

// A local key (already known to be waiting). Sets `key`; returns true when the wait
// has a key to return.
bool TakeLocalKey(uint8_t& key) {
  key = ConsoleReadKey();
  if (key != 0 || !ConsoleKeyWaiting()) return true;
  uint8_t code = ConsoleReadKey();
  key = 0;
  switch (code) {
    case kScanAltC:
      return ChatKey();
    case kScanAltH:
      if (!Door.LocalOnly) SerialDropDtr();
      ConsoleDelay(1000);  // the next pass finds the carrier gone
      return false;
    default:
      Door.PendingKey = code;
      Door.KeyPending = true;
      return true;
  }
}

int32_t SecondsNow() { return SecondsOfDay(Now()); }

// Seconds of the current key wait so far, across one midnight.
int32_t SecondsIdle() {
  auto elapsed = static_cast<int32_t>(SecondsNow() - Door.IdleStart);
  return elapsed < 0 ? elapsed + kSecondsPerDay : elapsed;
}

// The status line's minutes and the time limit change only when a minute of the
// caller's time turns: they are looked at then, and whenever a wait finds the moment
// passed (so a flood of keys cannot starve them either).
bool ClockLookDue() { return MonotonicMs() >= Door.NextClockLookMs; }

void LookAtTheClock() {
  if (!ClockLookDue()) return;
  if (Door.StatusLineOn) DrawStatusLine();
  Door.NextClockLookMs = MonotonicMs() + MsUntilMinuteTurns();
}

// The next moment a wait has to look again although no key came: the next turn of a
// minute of the caller's time, or the inactivity limit.
int64_t NextLookMs() {
  int64_t idleLeft = 60 * int64_t{Door.InactivityMinutes} - SecondsIdle();
  int64_t inactive = MonotonicMs() + MsUntilSecondsPass(idleLeft);
  return std::min(Door.NextClockLookMs, inactive);
}

}  // namespace

void ResetIdleTimer() { Door.IdleStart = SecondsNow(); }

void CheckInactivity() {
  if (SecondsIdle() < 60 * Door.InactivityMinutes) return;
  DoorNewLine();
  DoorWritePipeLn("|16|12No activity in |11" + IntToText(Door.InactivityMinutes) +
                  "|12 minutes - quitting!");
  EndProgram(0);
}

// Never blocks.
bool DoorKeyWaiting() {
  LookAtTheClock();
  EndIfCallerGone();
  bool waiting = !Door.LocalOnly && SerialCharReady();
  if (!waiting) waiting = ConsoleKeyWaiting();
  if (!waiting) CheckInactivity();
  return waiting;
}

// A pass finds the caller gone before it takes a key the caller queued: a hang-up
// ends the door at once, however much input is still waiting.
uint8_t TakeRevisionKey() {
  if (Door.KeyPending) {
    Door.KeyPending = false;
    return Door.PendingKey;
  }
  uint8_t key = 0;
  SendAnswerFirst();
  Door.RemoteKey = false;
  ResetIdleTimer();
  for (;;) {
    EndIfCallerGone();
    // A key already waiting is taken at once; only once the clock has been looked at
    // and its next look is overdue does that come first (a flood of keys must not
    // hold off the time limit).
    if (Door.NextClockLookMs != 0 && ClockLookDue()) LookAtTheClock();
    if (!Door.LocalOnly && SerialCharReady()) {
      Door.RemoteKey = true;
      return SerialReadChar();
    }
    if (ConsoleKeyWaiting()) {
      if (TakeLocalKey(key)) return key;
      continue;
    }
    LookAtTheClock();
    CheckInactivity();
    idle::WaitUntil(NextLookMs());
  }
}

// One look per pause.
void WaitForInputUntil(int64_t untilMs) { idle::WaitUntil(std::min(untilMs, NextLookMs())); }
