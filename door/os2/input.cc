// The os2 door's key input. A remote byte is returned before the local keyboard is
// looked at. Between looks the wait blocks in poll on the link, the keyboard and the
// signals until a key may have come or the inactivity limit is reached, so a door
// waiting for a key costs no processor time. The status thread watches the time
// limit and the carrier; the key wait watches inactivity and serves the sysop's keys:
// Alt+C chat, Alt+H hang-up, Alt+minus and Alt+= one minute less or more.
#include "door/input.h"
#include "door/input_rules.h"

#include <algorithm>
#include <climits>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/os2/statusthread.h"
#include "door/output.h"
#include "door/serial.h"
#include "door/status.h"
#include "door/text.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/programend.h"
#include "platform/signals.h"

namespace {

constexpr uint8_t kScanAltMinus = 130, kScanAltEquals = 131;
constexpr int kHangUpDtrLowMs = 500;
constexpr int16_t kMostMinutes = 9999;
constexpr int kUnwakableLinkMs = 25;

// Seconds of the current key wait so far, on a count that knows dates: a wait begun on
// the last evening of a month ends on time in the next. A clock set back starts the
// wait again from the new time, so it neither ends at once nor runs on for the jump.
int64_t SecondsIdle() {
  int64_t now = ClockSeconds();
  if (now < Door.IdleStart) Door.IdleStart = now;
  return now - Door.IdleStart;
}

// Milliseconds until the inactivity limit, or -1 when there is none.
int MsUntilInactive() {
  if (Door.InactivityMinutes <= 0) return -1;
  SecondsIdle();
  int64_t limitAt = Door.IdleStart + 60LL * Door.InactivityMinutes;
  return static_cast<int>(std::min<int64_t>(MsUntilClockSeconds(limitAt), INT_MAX));
}

// Blocks until input may be waiting, a signal came, the inactivity limit is reached
// or untilMs passes (the keyboard's own next moment idle looks after).
void BlockForInput(int64_t untilMs = idle::kNever) {
  int timeout = MsUntilInactive();
  int64_t until = timeout < 0 ? idle::kNever : MonotonicMs() + timeout;
  // A link without a descriptor cannot wake an open-ended wait: it is looked at every
  // 25 ms then.
  bool linkWakes = CurrentSerialLink() && CurrentSerialLink()->WaitFd() >= 0;
  if (!Door.LocalOnly && !linkWakes && untilMs == idle::kNever)
    until = std::min(until, MonotonicMs() + kUnwakableLinkMs);
  idle::WaitUntil(std::min(until, untilMs));
}

// Alt+minus and Alt+=: the status thread shows the new minutes at once.
void ChangeMinutes(int by) {
  if (by < 0 && Door.TimeLeftMinutes <= 0) return;
  if (by > 0 && Door.TimeLeftMinutes >= kMostMinutes) return;
  Door.TimeLeftMinutes = static_cast<int16_t>(Door.TimeLeftMinutes + by);
  StatusWake();
}

// Alt+C: opens the chat, or inside it ends the chat.
void ChatKey() {
  if (Door.InChat) {
    Door.EndChat = true;
    return;
  }
  Door.InChat = true;
  SysopChat();
  Door.InChat = false;
}

// An extended key of the local keyboard (its scan code). Returns true when the wait
// returns (with 0).
bool ExtendedKey(uint8_t code) {
  switch (code) {
    case kScanAltH:  // the modem hangs up; the status thread sees the carrier go
      if (!Door.LocalOnly) {
        SerialSetDtr(false);
        idle::Sleep(kHangUpDtrLowMs);
        SerialSetDtr(true);
      }
      return false;
    case kScanAltC: ChatKey(); return true;
    case kScanAltMinus: ChangeMinutes(-1); return true;
    case kScanAltEquals: ChangeMinutes(1); return true;
    default:  // handed over by the next call, as the dos door does
      Door.PendingKey = code;
      Door.KeyPending = true;
      return true;
  }
}

}  // namespace

// The status thread ends the door when the caller hangs up; a key wait that finds
// the line dead first ends it the same way at once (and a wait without a status
// thread cannot hang on a dead line). Locally a hang-up signal means the sysop's
// terminal is gone.
void EndIfCallerGone() {
  if (Door.LocalOnly) {
    if (HangupSignalled()) EndProgram(0);
    return;
  }
  if (SerialCarrier()) return;
  SayHungUp();  // with the door lock held: the status thread cannot say it twice
  EndProgram(0);
}

void ResetIdleTimer() { Door.IdleStart = ClockSeconds(); }

void CheckInactivity() {
  if (Door.InactivityMinutes == 0) return;
  if (SecondsIdle() < 60LL * Door.InactivityMinutes) return;
  DoorNewLine();
  DoorWritePipeLn("|16|12No activity in |11" + IntToText(Door.InactivityMinutes) + "|12 minutes - quitting!");
  EndProgram(0);
}

bool DoorKeyWaiting() {
  EndIfCallerGone();
  bool waiting = !Door.LocalOnly && SerialCharReady();
  Door.RemoteKey = waiting;
  if (!waiting) waiting = ConsoleKeyWaiting();
  if (waiting) {
    ResetIdleTimer();
  } else {
    CheckInactivity();
  }
  return waiting;
}

uint8_t TakeRevisionKey() {
  if (Door.KeyPending) {
    Door.KeyPending = false;
    return Door.PendingKey;
  }
  SendAnswerFirst();
  Door.RemoteKey = false;
  ResetIdleTimer();
  for (;;) {
    if (!Door.LocalOnly) {
      if (SerialCharReady()) {
        Door.RemoteKey = true;
        return SerialReadChar();
      }
      Door.RemoteKey = false;
    }
    if (ConsoleKeyWaiting()) {
      uint8_t key = ConsoleReadKey();
      if (key != 0 || !ConsoleKeyWaiting()) return key;
      if (ExtendedKey(ConsoleReadKey())) return 0;
      continue;
    }
    EndIfCallerGone();
    CheckInactivity();
    BlockForInput();
  }
}

void WaitForInputUntil(int64_t untilMs) { BlockForInput(untilMs); }
