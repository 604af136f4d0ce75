#pragma once
// How a run ends early. Deep inside a key wait the door may have to stop the whole
// program (caller gone, time up, idle too long, a signal). That is done by throwing
// ProgramEnd with the exit code; main catches it, runs the exit handlers and returns
// the code, so every open file is closed by its owner on the way up.
// RunTimeError is the stop after an unexpected file error: main reports the error
// number on the local console and it becomes the exit code.

struct ProgramEnd {
  int code;
};

struct RunTimeError {
  int number;
};

// Ends the program with the given exit code (the exit handlers run).
[[noreturn]] void EndProgram(int code);

// Ends the program with a run-time error for an errno value from a failed file call.
[[noreturn]] void FailFileError(int errnoValue);

// The DOS error number that the error report shows for an errno value
// (2 file not found, 3 path not found, 5 access denied, 100 read fault, 101 disk full, ...).
int DosErrorNumber(int errnoValue);

// Run-time error 106: a number in a text file is not valid.
inline constexpr int kInvalidNumericFormat = 106;

// Set once the exit handlers have started: from then on waits no longer throw.
bool ProgramEnding();
void MarkProgramEnding();
