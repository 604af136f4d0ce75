// The drop file at start-up, the steps both door revisions take alike: which reader
// the drop-file type calls, each file opened and checked for a caller before its
// fields count, DORINFOn.DEF named for the node, and DOOR32.SYS's node giving way to
// /N. What each revision reads from the fields is its own (door/<flavour>/startup.cc).
#include "door/doorstate.h"
#include "door/dropfiles.h"
#include "door/linkconfig.h"
#include "door/startup.h"
#include "door/startup_rules.h"
#include "door/text.h"

DropInfo& DropFileAsRead() {
  static DropInfo info;
  return info;
}

std::string DorinfoName() { return "DORINFO" + WordToText(Door.NodeNumber) + ".DEF"; }

std::vector<std::string> OpenDropFile(DropFormat format, const std::string& name, size_t maxLines) {
  bool opened = false;
  std::vector<std::string> lines = ReadTextLines(Door.DropPath + name, &opened, maxLines);
  if (!opened) FatalError("HEY! " + name + " Can't be opened for input!", TriedPath(Door.DropPath + name));
  if (std::string why = CallerlessDropFile(format, lines, name); !why.empty())
    FatalError(why, TriedPath(Door.DropPath + name));
  return lines;
}

void TakeDoor32Node(const std::vector<std::string>& args, uint8_t node) {
  bool nodeSwitch = false;
  for (const std::string& arg : args)
    if (IsSwitch(arg) && (arg[1] == 'N' || arg[1] == 'n')) nodeSwitch = true;
  if (!nodeSwitch && node != 0) Door.NodeNumber = node;
}

void ReadDropFile(const std::vector<std::string>& args) {
  Door.BitRate = 0;
  DropFileAsRead() = DropInfo{};
  switch (Door.DropType) {
    case 2: ReadDoorSys(); break;
    case 3: ReadDorinfo(); break;
    case 4: ReadDoor32Sys(args); break;
    default: LocalLogin(args); break;
  }
  AfterDropFileRead();
  if (Door.NodeNumber == 0) Door.NodeNumber = 1;
}
