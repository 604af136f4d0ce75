#pragma once
// The editor's own pipe-code writer on the local console. A bar and the two
// characters after it are never printed: |01 to |15 set the foreground, |16 to |23
// the background, every other code (|00, |24 and up, |CR, letters) is swallowed
// without effect, and a bar at the very end of a text is dropped. Unlike the door's
// writer it knows no line-break code and never writes to the caller.

#include <string_view>

void ConsoleWritePipe(std::string_view text);
void ConsoleWritePipeLn(std::string_view text);
void ConsoleNewLine();
