#pragma once
// The game's fixed screens: the frame, the title picture, the logo header and the
// information screen. The frame and logo rows are shared with the editor.

#include <array>
#include <string_view>

void DrawFrame();
void ShowTitle();
void DrawLogoHeader();
void ShowInformation();

// Pipe-coded rows of the screen frame, top edge to bottom edge (22 rows; the ten open
// rows in the middle are plain blanks).
extern const std::array<std::string_view, 22> kFrameRows;
// The three block-letter logo rows, each starting with its blanks.
extern const std::array<std::string_view, 3> kLogoRows;
