#include "editor/pipewriter.h"

#include "console/console.h"
#include "door/text.h"

namespace {
void ApplyColourCode(std::string_view code) {
  int value = TextToInt(code).value;  // a failed conversion is 0: no effect
  if (value >= 1 && value <= 15) {
    ConsoleSetFg(value);
  } else if (value >= 16 && value <= 23) {
    ConsoleSetBg(value - 16);
  }
}
}  // namespace

void ConsoleWritePipe(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t bar = text.find('|', i);
    if (bar == std::string_view::npos) bar = text.size();
    if (bar > i) ConsoleWrite(text.substr(i, bar - i));  // plain runs in one write
    if (bar == text.size()) break;
    i = bar + 1;
    if (i < text.size()) ApplyColourCode(text.substr(i, 2));
    i += 2;
  }
}

void ConsoleWritePipeLn(std::string_view text) {
  ConsoleWritePipe(text);
  ConsoleNewLine();
}

void ConsoleNewLine() { ConsoleWriteLn(""); }
