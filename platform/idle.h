#pragma once
// Waiting without burning the processor. Every wait of the programs ends up here:
// it blocks in one poll() on the link's and the keyboard's descriptors and the signal
// pipe until input arrives, a signal comes or the moment the caller named passes —
// the next moment anything on screen or in the run can change. Nothing wakes on a
// timer that has nothing to do.
// Before every block the flush hooks run, so that every byte queued for the caller
// and every change of the local screen is on its way before the program waits; and
// the block hooks run around it (a second thread may use the console meanwhile).

#include <cstdint>
#include <limits>

namespace idle {

// A deadline that never comes: block until input or a signal.
inline constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

enum class Source { Link, Keyboard };

// The descriptor to watch for a source, or -1 for none.
void Watch(Source source, int fd);

// A listening socket a sysop may connect to at any moment (the console socket): it
// is watched by every wait for input, and when a connection waits, onReady runs
// (after the block hooks, so with the door lock held) and the wait goes on, the flush
// hooks first. A socket nobody connects to never wakes a wait. fd -1: none.
void WatchAttach(int fd, void (*onReady)());

// The keyboard's own next moment (a lone Esc is known only after a pause), on the
// monotonic clock, or kNever; asked before every block.
void SetKeyboardDeadline(int64_t (*deadline)());

// Runs before every blocking wait and sleep (the link's output queue, the console
// mirror). A hook added with callerFirst runs ahead of the others: the caller's link
// goes first, so an echo is never held back by the redraw of the sysop's screen.
void AddFlushHook(void (*hook)(), bool callerFirst = false);
void RunFlushHooks();

// Run just before and just after every block (poll or sleep): a program with a second
// thread gives up its lock on the console and the link while it waits (the os2
// door's status thread; its lock is door/os2/doorlock.cc).
void SetBlockHooks(void (*before)(), void (*after)());

// Run when a sleep sees the link hang up (the other side closed) or a hang-up signal
// came: the os2 door ends the run there, as its status thread does at any moment. The
// dos door sets none: its visit ends at the next key wait, after the round under way
// is saved.
void SetHangUpCheck(void (*check)());

// Output for the caller that the link could not put on its way yet (the caller's
// side is full): waits also wake when fd takes output, and at untilMs (when the link
// gives up on a caller who stopped reading), and run the flush hooks again; the wait
// itself goes on. fd -1: nothing is pending. A wait never blocks on output: the door
// goes on serving keys, signals and its clock while the caller's side is full.
void WatchOutput(int fd, int64_t untilMs);

// A line whose carrier loss wakes no descriptor (a serial port's DCD): while one is
// set, a wait asks lost() every periodMs and ends as for input when it says so (a
// sleep runs the hang-up check). periodMs <= 0 removes it; without one a wait wakes
// on no timer at all.
void SetCarrierLook(int periodMs, bool (*lost)());

// Blocks until a watched descriptor is readable, a signal came or MonotonicMs()
// reaches deadlineMs. Returns true when it woke for input or a signal.
bool WaitUntil(int64_t deadlineMs);
// The same with a timeout in milliseconds; a negative timeout never ends.
bool WaitForInput(int timeoutMs);

// Right after an answer went to the caller: blocks up to ms for the next byte from
// either side (or a signal) without running the flush hooks. The caller's side gets
// the processor first, and the wait that follows draws the sysop's screen (once for
// a burst of keys).
void StepAside(int ms);

// What the last wait for input saw of a watched descriptor, for the looks that follow
// it at once: one it found without input (or without a hang-up) need not be asked
// again. Each answer is given once, and only within the millisecond the wait ended
// in; every other look asks the kernel.
enum class Look { Input, HangUp };
bool SeenQuiet(int fd, Look look);

// A real sleep of ms milliseconds; only a termination signal cuts it short.
void Sleep(int ms);

// Gives up the processor to others. Linux needs no such call from a program that
// blocks while it waits: all it does is look for a termination signal.
void GiveTimeSlice();

// After a wait woke for a termination signal: ends the program (exit code 128 + signal)
// unless it is already ending.
void CheckTermination();

// For tests: forget the watched descriptors and hooks.
void Reset();

}  // namespace idle
