#include "door/linkconfig.h"

#include <cstdlib>
#include <cstring>

namespace {
bool NamesStdio(const char* value) {
  if (!value) return false;
  return std::strcmp(value, "stdio") == 0 || std::strcmp(value, "fd:0") == 0 ||
         std::strcmp(value, "fd:1") == 0;
}
}  // namespace

std::string ChannelForComPort(int port) {
  std::string name = "BROGH_COM" + std::to_string(port);
  if (const char* value = std::getenv(name.c_str()); value && *value) return value;
  return "/dev/ttyS" + std::to_string(port - 1);
}

std::string LinkOverride() {
  const char* value = std::getenv("BROGH_LINK");
  return value ? value : "";
}

bool LinkUsesStdio() {
  if (NamesStdio(std::getenv("BROGH_LINK"))) return true;
  extern char** environ;
  for (char** env = environ; *env; ++env) {
    if (std::strncmp(*env, "BROGH_COM", 9) != 0) continue;
    const char* eq = std::strchr(*env, '=');
    if (eq && NamesStdio(eq + 1)) return true;
  }
  return false;
}
