#include "editor/editorstate.h"

EditorState Editor;
