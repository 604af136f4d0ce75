#include "door/os2/doorlock.h"

#include "platform/idle.h"

namespace doorlock {
namespace {
// Only the main thread ever sets these, so the block hooks do nothing elsewhere.
thread_local bool held = false;
thread_local bool letGo = false;

void BeforeBlock() {
  if (!held) return;
  Mutex().unlock();
  held = false;
  letGo = true;
}

void AfterBlock() {
  if (!letGo) return;
  Mutex().lock();
  letGo = false;
  held = true;
}
}  // namespace

std::mutex& Mutex() {
  static std::mutex mutex;
  return mutex;
}

void HoldOnMainThread() {
  if (held) return;
  Mutex().lock();
  held = true;
  idle::SetBlockHooks(BeforeBlock, AfterBlock);
}

void ReleaseOnMainThread() {
  idle::SetBlockHooks(nullptr, nullptr);
  if (!held) return;
  held = false;
  Mutex().unlock();
}

bool HeldByMainThread() { return held; }

}  // namespace doorlock
