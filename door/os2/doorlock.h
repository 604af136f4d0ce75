#pragma once
// The door lock: the main thread and the status thread share the console, the link
// and the door state, so whoever writes holds this lock, and no byte of one thread
// lands inside an escape sequence or a cursor move of the other. Once the status
// thread runs, the main thread holds the lock all the time it runs door code and
// lets go of it only while it blocks (poll or sleep); the status thread takes it for
// each look at the clock and the carrier and for each draw.

#include <mutex>

namespace doorlock {

std::mutex& Mutex();

// The main thread takes the lock for good (the status thread is about to start);
// from now on it is let go around every blocking wait.
void HoldOnMainThread();
// The main thread lets go for good (the status thread has ended).
void ReleaseOnMainThread();
// True while the calling thread is the main thread holding the lock.
bool HeldByMainThread();

}  // namespace doorlock
