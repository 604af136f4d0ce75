#pragma once
// Runs a program's body with the console started and signals handled, and makes
// every way out the same: the exit handlers run, a run-time error is reported on the
// local console, and the sysop's terminal is left as it was found.

#include <functional>

#include "console/console.h"

int RunProgram(const ConsoleOptions& options, const std::function<int()>& body);
