#pragma once
// Which terminal the console mirrors to, from the options and what standard input and
// output are. Kept apart from the opening so the rule can be tested on its own.

#include "console/console.h"

enum class TerminalChoice {
  Headless,         // no terminal: the screen is kept, nothing is written
  NamedDevice,      // the terminal device the options name
  ProcessTerminal,  // the terminal on the process's standard input and output
};

struct StdioFacts {
  bool stdinIsTty = false;
  bool stdoutIsTty = false;
  // The process is in the terminal's foreground process group (a background job
  // would be stopped by the terminal as soon as it changed the modes or drew).
  bool foreground = false;
};

TerminalChoice ChooseTerminal(const ConsoleOptions& options, const StdioFacts& stdio);
