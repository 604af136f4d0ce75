#include "console/terminal_choice.h"

TerminalChoice ChooseTerminal(const ConsoleOptions& options, const StdioFacts& stdio) {
  if (options.terminal == "none") return TerminalChoice::Headless;
  if (!options.terminal.empty()) return TerminalChoice::NamedDevice;
  // Standard input and output that carry the caller are never the sysop's screen.
  if (options.stdioIsLink) return TerminalChoice::Headless;
  if (!stdio.stdinIsTty || !stdio.stdoutIsTty || !stdio.foreground) return TerminalChoice::Headless;
  return TerminalChoice::ProcessTerminal;
}
