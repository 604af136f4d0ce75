// Stand-in until the high-score table lands.
#include "game/highscores.h"
void ShowHighScores() {}
