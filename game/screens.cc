#include "game/screens.h"

#include "door/output.h"
#include "game/cp437text.h"
#include "game/titlepicture.h"
#include "game/widgets.h"

namespace {

// The header's author row; the three ▀ under the g stand in columns 38 to 40.
constexpr Cp437Text kWrittenBy = Cp437(u8"          |13Written By:|04") + Blanks(15) +
                                 Cp437(u8"▀▀▀  |12T|04am |15R|10eddish");

constexpr std::string_view kVersionRow =
    "          |13Version:|12 1|15.|123                   |13Compiled |12Dec. 25, |121997";

struct PlacedRow {
  int row;
  std::string_view text;
};

constexpr PlacedRow kInformationRows[]{
    {10, "|12I|04nternet|07: |15|13www|15.|13example|15.|13org|15/|13hangman"},
    {12, "|13You can also use |11Pipe |13colour codes for the Hint if you add "},
    {13, "|11a |13word |11yourself."},
    {15, "|07Special thanks to Morwen Gale for finding the words and for"},
    {16, "|08entering all these words into the data file."},
    {17, "|07Thanks as well to Morwen Gale for hunting down the bugs in"},
    {18, "|08my code.  Solving the stack overflows etc."},
    {20, "|10Opening ANSI was sent to me by a SysOp who has taken his BBS down.  Author"},
    {21, "|09unknown.  |07(|09It wasn't me that's for sure. |13:) |07)"},
};

}  // namespace


void DrawFrame() {
  for (std::string_view row : kFrameRows) DoorWritePipeLn(row);
}

void ShowTitle() {
  for (std::string_view row : kTitleRows) DoorWritePipeLn(row);
}

void DrawLogoHeader() {
  for (int i = 0; i < 3; ++i) {
    DoorGotoXY(2, 3 + i);
    DoorWritePipe(kLogoRows[static_cast<size_t>(i)]);
  }
  DoorGotoXY(2, 6);
  DoorWritePipe(kWrittenBy.View());
  DoorGotoXY(2, 7);
  DoorWritePipe(kVersionRow);
}

void ShowInformation() {
  DoorClearScreen();
  DrawFrame();
  DrawLogoHeader();
  for (const PlacedRow& line : kInformationRows) {
    DoorGotoXY(3, line.row);
    DoorWritePipe(line.text);
  }
  DoorGotoXY(1, 23);
  PressEnter();
}
