// Stand-in until the round lands.
#include "game/round.h"
void PlayRound() {}
bool CheckPlaysLeft() { return true; }
void DrawGallows() {}
void DrawFigureArmsUp(int, int) {}
void DrawFigureArmsDown(int, int) {}
