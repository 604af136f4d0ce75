// The fixed parts of the status line on row 25, the same in both revisions of the
// door: node, caller, the chat key and (with a caller's clock running) "Time Left:".
//
//  col 1       10  12                             43 46            59 62
//  " Node #1"  .   UserName                       .  ALT-C to Chat  .  Time Left:
#include <string>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/status.h"
#include "door/text.h"

namespace {

constexpr int kDotColour = 3;  // cyan
constexpr char kDot = static_cast<char>(250);

void WriteStatus(int col, std::string_view text) {
  ScreenWriteAt(col, kStatusLineRow, text, Door.StatusFg, Door.StatusBg);
}

void WriteDot(int col, std::string_view text) {
  ScreenWriteAt(col, kStatusLineRow, text, kDotColour, Door.StatusBg);
}

}  // namespace

void DrawStatusFixedParts(bool withTimeLeft) {
  const std::string dot(1, kDot);
  WriteStatus(1, std::string(80, ' '));
  WriteStatus(1, " Node #" + WordToText(Door.NodeNumber));
  WriteDot(10, dot);
  WriteStatus(12, Door.UserName);
  WriteDot(43, " " + dot + " ");
  WriteStatus(46, "ALT-C to Chat");
  WriteDot(59, " " + dot + " ");
  if (withTimeLeft) WriteStatus(62, "Time Left:");
}
