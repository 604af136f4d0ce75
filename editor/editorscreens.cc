#include "editor/editorscreens.h"

#include <string>

#include "console/console.h"
#include "editor/pipewriter.h"
#include "game/screens.h"

namespace {
// The game's frame: the top edge and four side rows, ten open rows, then six side
// rows and the bottom edge. The editor's frame has one open row more.
constexpr size_t kFrameTopRows = 5;
constexpr size_t kFrameOpenRows = 10;
constexpr int kEditorOpenRows = 11;
const std::string kBlankRow(79, ' ');

constexpr const char* kAuthorRow =
    "          |13Written By:|04               \xDF\xDF\xDF  |12T|04horvald |12B|04rogh";
constexpr const char* kVersionRow =
    "          |13Version:|12 1|15.|120                   |13Compiled |12Dec. 04|15, |121997";
}  // namespace

void SetEditorWindow() { ConsoleSetWindow(3, 4, 78, 22); }

void DrawEditorFrame() {
  ConsoleWritePipeLn(kBlankRow);
  for (size_t i = 0; i < kFrameTopRows; ++i) ConsoleWritePipeLn(kFrameRows[i]);
  for (int i = 0; i < kEditorOpenRows; ++i) ConsoleWritePipeLn(kBlankRow);
  for (size_t i = kFrameTopRows + kFrameOpenRows; i < kFrameRows.size(); ++i)
    ConsoleWritePipeLn(kFrameRows[i]);
}

void DrawEditorHeader() {
  const std::string rows[] = {
      std::string(kLogoRows[0]),
      std::string(kLogoRows[1]) + "    |12Word File",
      std::string(kLogoRows[2]) + "    |12Editor",
      kAuthorRow,
      kVersionRow,
  };
  int row = 1;
  for (const std::string& text : rows) {
    ConsoleGotoXY(2, row++);
    ConsoleWritePipe(text);
  }
}
