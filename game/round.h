#pragma once
// One round of Hangman.

void PlayRound();
bool CheckPlaysLeft();
void DrawGallows();
void DrawFigureArmsUp(int column, int row);
void DrawFigureArmsDown(int column, int row);
// The part of the hanged figure that the given miss (1 to 6) adds, in the colour set.
void DrawFigurePart(int miss);
