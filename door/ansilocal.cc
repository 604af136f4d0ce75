// Stand-in: plain console output until the interpreter lands.
#include "door/ansilocal.h"
#include "console/console.h"
LocalAnsiState LocalAnsi;
void LocalAnsiReset() { LocalAnsi = LocalAnsiState{}; ConsoleSetFg(15); ConsoleSetBg(0); }
void LocalAnsiWrite(std::string_view text) { ConsoleWrite(text); }
