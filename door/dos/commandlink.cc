// The dos door names the caller's channel by no switch of its own.
#include "door/linkconfig.h"

std::string CommandLineChannel(const std::vector<std::string>& /*args*/) { return ""; }
