// Key input from both sides. A remote byte is returned in the pass in which it
// arrives; the local keyboard is looked at only in passes without one. The sysop's
// hot keys (Alt+C chat, Alt+H hang up) are served here and never reach the program.
#include "door/input.h"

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

// The DOS door polled without pause and refreshed the status line every 1000 polls,
// about once a second on the machines it ran on. Here a pass that finds no key blocks
// for one time slice instead, and counts as the polls such a machine made in that
// time, so the status line is still refreshed about once a second while the door
// waits (a blocked pass takes kSliceMs, about 100 of them a second).
constexpr int kRefreshEveryPolls = 1000;
constexpr int kDosPollsPerSecond = 1000;
constexpr int kPollsPerBlockedPass = kDosPollsPerSecond * idle::kSliceMs / 1000;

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

void CountPolls(int polls) {
  Door.ReadLoopCount = static_cast<int16_t>(Door.ReadLoopCount + polls);
  if (Door.ReadLoopCount < kRefreshEveryPolls) return;
  GiveTimeSlice();
  if (Door.StatusLineOn) DrawStatusLine();
  Door.ReadLoopCount = 0;
}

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

}  // namespace

void ResetIdleTimer() { Door.IdleStart = SecondsNow(); }

void CheckInactivity() {
  int32_t elapsed = SecondsNow() - Door.IdleStart;
  if (elapsed < 0) elapsed += kSecondsPerDay;  // midnight has passed
  if (elapsed < 60 * Door.InactivityMinutes) return;
  DoorNewLine();
  DoorWritePipeLn("|16|12No activity in |11" + IntToText(Door.InactivityMinutes) +
                  "|12 minutes - quitting!");
  EndProgram(0);
}

// Never blocks for long: at most the rest of one time slice, given up so that a loop
// polling this never spins.
bool DoorKeyWaiting() {
  if (Door.StatusLineOn) {
    DrawStatusLine();
  } else {
    GiveTimeSlice();
  }
  EndIfCallerGone();
  bool waiting = !Door.LocalOnly && SerialCharReady();
  if (!waiting) waiting = ConsoleKeyWaiting();
  if (!waiting) CheckInactivity();
  return waiting;
}

uint8_t DoorReadKey() {
  if (Door.KeyPending) {
    Door.KeyPending = false;
    return Door.PendingKey;
  }
  uint8_t key = 0;
  bool got = false;
  Door.RemoteKey = false;
  ResetIdleTimer();
  do {
    EndIfCallerGone();
    if (!Door.LocalOnly && SerialCharReady()) {
      key = SerialReadChar();
      Door.RemoteKey = true;
      got = true;
    }
    if (!got && ConsoleKeyWaiting()) got = TakeLocalKey(key);
    if (got) {
      CountPolls(1);
    } else {
      idle::GiveTimeSlice();  // blocks until the slice ends or input arrives
      CountPolls(kPollsPerBlockedPass);
      CheckInactivity();
    }
  } while (!got);
  return key;
}

uint8_t DoorReadTextKey() {
  for (;;) {
    uint8_t key = DoorReadKey();
    if (key == 0 || key == kBackspace || key == kTab || key == kEnter) return key;
    if (key >= 32 && key <= 126) return key;
  }
}
