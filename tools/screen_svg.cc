#include "tools/screen_svg.h"

#include <array>
#include <sstream>

namespace screenshots {
namespace {
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;
constexpr int kFontSize = 15;
constexpr int kBaseline = 14;  // from the top of the cell

// The VGA palette of the 16 PC colours.
constexpr std::array<const char*, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// A PC colour number; the terminal's own default colour (-1) gives `fallback`.
const char* Colour(int pc, int fallback) {
  return kPalette[static_cast<size_t>(pc >= 0 && pc < 16 ? pc : fallback)];
}

// A block or shade character as a rectangle within its cell (pixels from the cell's
// corner) and how much of it the foreground covers.
struct Block {
  const char* glyph;
  int x, y, w, h;
  double cover;
};
constexpr std::array<Block, 8> kBlocks = {{
    {"█", 0, 0, kCellWidth, kCellHeight, 1.0},
    {"▀", 0, 0, kCellWidth, kCellHeight / 2, 1.0},
    {"▄", 0, kCellHeight / 2, kCellWidth, kCellHeight / 2, 1.0},
    {"▌", 0, 0, (kCellWidth + 1) / 2, kCellHeight, 1.0},
    {"▐", (kCellWidth + 1) / 2, 0, kCellWidth / 2, kCellHeight, 1.0},
    {"░", 0, 0, kCellWidth, kCellHeight, 0.25},
    {"▒", 0, 0, kCellWidth, kCellHeight, 0.5},
    {"▓", 0, 0, kCellWidth, kCellHeight, 0.75},
}};

const Block* BlockFor(const std::string& glyph) {
  for (const Block& block : kBlocks)
    if (glyph == block.glyph) return &block;
  return nullptr;
}

void AppendEscaped(std::ostringstream& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&': out << "&amp;"; break;
      case '<': out << "&lt;"; break;
      case '>': out << "&gt;"; break;
      case '"': out << "&quot;"; break;
      default: out << c;
    }
  }
}

// One row: background runs first, then blocks, then each glyph at its own cell.
void DrawRow(std::ostringstream& out, const e2e::VirtualScreen& screen, int row,
             e2e::Position hidden) {
  int top = (row - 1) * kCellHeight;
  for (int col = 1; col <= screen.Cols();) {
    int bg = screen.Colours(col, row).bg;
    int end = col;
    while (end + 1 <= screen.Cols() && screen.Colours(end + 1, row).bg == bg) ++end;
    if (Colour(bg, 0) != kPalette[0])
      out << "<rect x=\"" << (col - 1) * kCellWidth << "\" y=\"" << top << "\" width=\""
          << (end - col + 1) * kCellWidth << "\" height=\"" << kCellHeight << "\" fill=\""
          << Colour(bg, 0) << "\"/>\n";
    col = end + 1;
  }
  for (int col = 1; col <= screen.Cols(); ++col) {
    if (e2e::Position{col, row} == hidden) continue;
    std::string glyph = screen.Text(col, row, 1);
    if (glyph.empty() || glyph == " ") continue;
    const char* fg = Colour(screen.Colours(col, row).fg, 7);
    int left = (col - 1) * kCellWidth;
    if (const Block* block = BlockFor(glyph)) {
      out << "<rect x=\"" << left + block->x << "\" y=\"" << top + block->y << "\" width=\""
          << block->w << "\" height=\"" << block->h << "\" fill=\"" << fg << "\"";
      if (block->cover < 1.0) out << " fill-opacity=\"" << block->cover << "\"";
      out << "/>\n";
      continue;
    }
    out << "<text x=\"" << left << "\" y=\"" << top + kBaseline << "\" fill=\"" << fg << "\">";
    AppendEscaped(out, glyph);
    out << "</text>\n";
  }
}
}  // namespace

std::string ScreenSvg(const e2e::VirtualScreen& screen, const SvgOptions& options) {
  int width = screen.Cols() * kCellWidth, height = screen.Rows() * kCellHeight;
  e2e::Position cursor = screen.Cursor();
  bool cursorShown = options.showCursor && screen.CursorVisible();
  e2e::Position hidden = cursorShown ? cursor : e2e::Position{0, 0};
  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\">\n";
  if (!options.title.empty()) {
    out << "<title>";
    AppendEscaped(out, options.title);
    out << "</title>\n";
  }
  out << "<rect width=\"100%\" height=\"100%\" fill=\"" << kPalette[0] << "\"/>\n"
      << "<g font-family=\"'DejaVu Sans Mono', Consolas, 'Courier New', monospace\" font-size=\""
      << kFontSize << "\" xml:space=\"preserve\">\n";
  for (int row = 1; row <= screen.Rows(); ++row) DrawRow(out, screen, row, hidden);
  if (cursorShown)
    out << "<rect x=\"" << (cursor.col - 1) * kCellWidth << "\" y=\"" << cursor.row * kCellHeight - 3
        << "\" width=\"" << kCellWidth << "\" height=\"2\" fill=\""
        << Colour(screen.Colours(cursor.col, cursor.row).fg, 7) << "\"/>\n";
  out << "</g>\n</svg>\n";
  return out.str();
}

}  // namespace screenshots
