#pragma once
// The high-score table, page by page.

void ShowHighScores();
