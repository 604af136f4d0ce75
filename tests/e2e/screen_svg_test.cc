// The screenshot writer: a screen of the harness drawn as SVG cells in the PC's colours.
#include <gtest/gtest.h>

#include "tests/support/terminal_session.h"
#include "tools/screen_svg.h"

namespace e2e {
namespace {

bool Has(const std::string& svg, const std::string& part) {
  return svg.find(part) != std::string::npos;
}

TEST(ScreenSvg, DrawsCellsInPcColours) {
  VirtualScreen screen(80, 25, VirtualScreen::Input::Cp437);
  // Light red "A&<", a box line, a blue background, a solid block and a light shade
  // in yellow on row 2; the cursor ends on row 3, column 5.
  screen.Feed("\x1b[2J\x1b[1;31mA&<\xC4\x1b[0;44m  \x1b[0m\r\n\x1b[1;33m\xDB\xB0\r\n    ");
  std::string svg = screenshots::ScreenSvg(screen, {"t & t", true});
  EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"450\""));
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  EXPECT_TRUE(Has(svg, "<title>t &amp; t</title>"));
  EXPECT_TRUE(Has(svg, "<text x=\"0\" y=\"14\" fill=\"#ff5555\">A</text>"));
  EXPECT_TRUE(Has(svg, "<text x=\"9\" y=\"14\" fill=\"#ff5555\">&amp;</text>"));
  EXPECT_TRUE(Has(svg, "<text x=\"18\" y=\"14\" fill=\"#ff5555\">&lt;</text>"));
  EXPECT_TRUE(Has(svg, "<text x=\"27\" y=\"14\" fill=\"#ff5555\">─</text>"));
  // The blue run of two cells is one rectangle.
  EXPECT_TRUE(Has(svg, "<rect x=\"36\" y=\"0\" width=\"18\" height=\"18\" fill=\"#0000aa\"/>"));
  EXPECT_TRUE(Has(svg, "<rect x=\"0\" y=\"18\" width=\"9\" height=\"18\" fill=\"#ffff55\"/>"));
  EXPECT_TRUE(Has(svg, "<rect x=\"9\" y=\"18\" width=\"9\" height=\"18\" fill=\"#ffff55\" fill-opacity=\"0.25\"/>"));
  // The cursor: an underline in its cell.
  EXPECT_TRUE(Has(svg, "<rect x=\"36\" y=\"51\" width=\"9\" height=\"2\""));
}

}  // namespace
}  // namespace e2e
