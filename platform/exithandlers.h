#pragma once
// The exit handler chain: every handler runs once at every end of the program,
// the one installed last first, each then passing control to the one before it.

using ExitHandler = void (*)();

void InstallExitHandler(ExitHandler handler);

// Runs the chain (once; later calls do nothing). Exceptions from a handler are
// swallowed so that the handlers installed before it still run.
void RunExitHandlers();

// For tests: forget every handler and allow the chain to run again.
void ResetExitHandlers();
