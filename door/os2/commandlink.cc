// The os2 door's command line as its start-up reads it: switches begin with "/" or
// "-", and /H (or -H) is the handle of a port the BBS holds open, here a descriptor it
// left open for the door (a socket, pty or tty). Its drop files: door/os2/startup.cc.
#include <cctype>

#include "door/linkconfig.h"
#include "door/text.h"

bool IsSwitch(const std::string& arg) { return arg.size() >= 2 && (arg[0] == '/' || arg[0] == '-'); }

std::string CommandLineChannel(const std::vector<std::string>& args) {
  std::string channel;
  for (const std::string& arg : args) {
    if (!IsSwitch(arg)) continue;
    if (std::toupper(static_cast<unsigned char>(arg[1])) != 'H') continue;
    int32_t handle = TextToInt(arg.substr(2)).value;
    channel = handle > 0 ? "fd:" + std::to_string(handle) : "";
  }
  return channel;
}
