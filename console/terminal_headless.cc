// Stand-in until the terminal mirror lands: every console is headless.
#include "console/terminal.h"

std::unique_ptr<ConsoleTerminal> ConsoleTerminal::Open(const ConsoleOptions&) { return nullptr; }
