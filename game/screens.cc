// Stand-in until the screens land.
#include "game/screens.h"
const std::array<std::string_view, 22> kFrameRows{};
const std::array<std::string_view, 3> kLogoRows{};
void DrawFrame() {}
void ShowTitle() {}
void DrawLogoHeader() {}
void ShowInformation() {}
