// The os2 door's /H (or -H): the handle of a port the BBS holds open, here a
// descriptor it left open for the door (a socket, pty or tty).
#include <cctype>

#include "door/linkconfig.h"
#include "door/text.h"

std::string CommandLineChannel(const std::vector<std::string>& args) {
  std::string channel;
  for (const std::string& arg : args) {
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) continue;
    if (std::toupper(static_cast<unsigned char>(arg[1])) != 'H') continue;
    int32_t handle = TextToInt(arg.substr(2)).value;
    channel = handle > 0 ? "fd:" + std::to_string(handle) : "";
  }
  return channel;
}
