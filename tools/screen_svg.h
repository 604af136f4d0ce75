#pragma once
// A terminal screen of the end-to-end harness as an SVG picture: the cell grid as a
// PC draws it (9 x 18 pixels a cell), code page 437 characters as their Unicode
// glyphs, the 16 PC colours. Block and shade characters are drawn as rectangles, so
// the door's pictures close up without the gaps a font leaves.

#include <string>

#include "tests/support/terminal_session.h"

namespace screenshots {

struct SvgOptions {
  std::string title;     // the picture's <title>, for screen readers
  bool showCursor = true;  // an underline at the cursor, the cell itself blanked (a spinner
                           // turning there would make every picture differ)
};

std::string ScreenSvg(const e2e::VirtualScreen& screen, const SvgOptions& options = {});

}  // namespace screenshots
