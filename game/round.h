#pragma once
// One round of Hangman.

void PlayRound();
bool CheckPlaysLeft();
void DrawGallows();
void DrawFigureArmsUp(int column, int row);
void DrawFigureArmsDown(int column, int row);
