// The gallows and the figure of the playing screen. The gallows stands in column 38
// with its rope's end in column 41; the figure fills columns 40 to 42 of rows 17 to 19.

#include <string_view>

#include "door/output.h"
#include "game/round.h"

namespace {
struct FigureStroke {
  int miss;
  int column, row;
  std::string_view text;
};

// Head, body (two cells), raised arms, legs.
constexpr FigureStroke kStrokes[] = {
    {1, 41, 17, "0"}, {2, 41, 18, "|"}, {2, 41, 19, "^"}, {3, 40, 17, "\\"},
    {4, 42, 17, "/"}, {5, 40, 19, "/"}, {6, 42, 19, "\\"},
};

void DrawPose(int column, int row, std::string_view top, std::string_view middle, std::string_view bottom) {
  DoorGotoXY(column, row);
  DoorWrite(top);
  DoorGotoXY(column, row + 1);
  DoorWrite(middle);
  DoorGotoXY(column, row + 2);
  DoorWrite(bottom);
}
}  // namespace

void DrawGallows() {
  DoorGotoXY(38, 16);
  DoorWritePipe("\xC2\xC4\xC4\xBF");  // the beam: top tee, two lines, the rope's corner
  for (int row = 17; row <= 19; ++row) {
    DoorGotoXY(38, row);
    DoorWritePipe("\xB3");  // the post
  }
}

void DrawFigureArmsUp(int column, int row) { DrawPose(column, row, "\\0/", " | ", "/^\\"); }

void DrawFigureArmsDown(int column, int row) { DrawPose(column, row, " 0 ", "/|\\", "<^>"); }

void DrawFigurePart(int miss) {
  for (const FigureStroke& stroke : kStrokes) {
    if (stroke.miss != miss) continue;
    DoorGotoXY(stroke.column, stroke.row);
    DoorWritePipe(stroke.text);
  }
}
