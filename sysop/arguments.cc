/*
 * Turns the words of the command line into a mode plus the directory and node it applies to. Help
 * wins wherever it stands. Otherwise a leading directory is taken off first, and what remains must
 * be nothing, a list flag or one node number; anything else keeps the default mode Wrong and gets
 * a problem text.
 */
#include "sysop/arguments.h"

namespace {
bool IsNode(const std::string& arg) {
  // The length test comes before std::stoi, which would throw on a number too big for an int.
  // "007" passes as 7.
  return !arg.empty() && arg.size() <= 3 && arg.find_first_not_of("0123456789") == std::string::npos &&
         std::stoi(arg) >= 1 && std::stoi(arg) <= 255;
}
bool IsList(const std::string& arg) { return arg == "--list" || arg == "-l"; }
bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }
}  // namespace

ConsoleArguments ParseConsoleArguments(const std::vector<std::string>& args) {
  ConsoleArguments parsed;
  for (const std::string& arg : args)
    if (IsHelp(arg)) {
      parsed.mode = ConsoleArguments::Mode::Help;
      return parsed;
    }
  std::vector<std::string> rest = args;
  // A first word that is neither a node nor --list is the door's directory (a
  // directory named like a number is given as ./3).
  if (!rest.empty() && !IsNode(rest[0]) && !IsList(rest[0])) {
    parsed.doorDir = rest[0];
    rest.erase(rest.begin());
  }
  if (rest.empty() || (rest.size() == 1 && IsList(rest[0]))) {
    parsed.mode = ConsoleArguments::Mode::List;
  } else if (rest.size() == 1 && IsNode(rest[0])) {
    parsed.mode = ConsoleArguments::Mode::Attach;
    parsed.node = std::stoi(rest[0]);
  } else {
    // "door 300" leaves "300" here, which is named in the message; "3 4" leaves two words and gets
    // the general one.
    parsed.problem = rest.size() == 1 && !rest[0].starts_with("-") ? "not a node number (1-255): " + rest[0]
                                                                  : "unexpected arguments";
  }
  return parsed;
}

std::string ConsoleUsage() {
  return "usage: brogh-console [DIR] NODE     attach this terminal to the sysop's console of a node\n"
         "       brogh-console [DIR] [--list] list the running nodes of the door in DIR\n"
         "DIR is the door's directory (where brogh.cfg is), the current one by default.\n"
         "Ctrl+] detaches; the caller's visit goes on.\n";
}
