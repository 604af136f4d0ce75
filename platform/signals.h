#pragma once
// Signals as the door understands them. SIGHUP (the BBS saw the caller go) counts
// as carrier loss; SIGTERM and SIGINT end the program through its exit handlers.
// Handlers only set flags and write to a self-pipe, so a blocking wait wakes at once.

void InstallSignalHandlers();

bool HangupSignalled();
// SIGTERM or SIGINT seen: the signal number, else 0.
int TerminationSignal();

// Readable after any of the signals above; included in every blocking wait.
int SignalWakeFd();
void DrainSignalWakeFd();
// One more descriptor (the write end of a pipe) that every signal above writes a
// byte to, for a thread that waits on a descriptor of its own (the os2 door's status
// thread, door/os2/status.cc); -1 removes it.
void SetExtraSignalWakeFd(int writeFd);

// For tests.
void ResetSignalFlags();
