#pragma once
// vorblan's start, menu and end.

// The whole run: the start-up check, then the menu until the sysop quits. Returns the
// exit code, 0 (a word file that is no plain file ends the run with 1).
int EditorMain();

// Removes a TEMP.$$$ left by an interrupted rewrite and draws the frame; without a
// word file it shows why on the top line and asks the run to end. A word file that is
// no plain file (a FIFO, a device, a directory) is said on the top line and in the
// sysop's log, and ends the run at once with exit code 1 (a ProgramEnd).
void CheckDataFile();

// Draws the menu, takes one choice and runs it.
void EditorMenu();

// Esc at the menu: ends the run with a cleared full screen.
void QuitEditor();
