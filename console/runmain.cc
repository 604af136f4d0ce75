#include "console/runmain.h"

#include <cstdio>

#include "platform/exithandlers.h"
#include "platform/programend.h"
#include "platform/signals.h"

int RunProgram(const ConsoleOptions& options, const std::function<int()>& body) {
  InstallSignalHandlers();
  ConsoleStart(options);
  int code = 0;
  try {
    code = body();
  } catch (const ProgramEnd& end) {
    code = end.code;
  } catch (const RunTimeError& error) {
    char message[64];
    std::snprintf(message, sizeof message, "Runtime error %03d", error.number);
    ConsoleWriteLn("");
    ConsoleWriteLn(message);
    code = error.number;
  }
  try {
    RunExitHandlers();
  } catch (...) {
  }
  ConsoleStop();
  return code & 0xFF;
}
