#pragma once
// The editor's fixed screens. Everything but the frame and the start-up message is
// drawn inside the editor window, screen columns 3 to 78 and rows 4 to 22, which lies
// inside the frame's border; positions in the editor are counted from its top left.

// Sets the console window to the editor window (cursor to its top left).
void SetEditorWindow();

// Row 1 blank, then the game's frame with 11 open rows instead of 10 (rows 2 to 24).
void DrawEditorFrame();

// The game's logo with "Word File" / "Editor" beside it, the author and version rows.
void DrawEditorHeader();
