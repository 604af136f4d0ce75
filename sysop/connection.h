#pragma once
// brogh-console's connection to a node's console socket and the first line the door
// sends on it (console/attach.h).

#include <string>

#include "console/attach.h"

struct NodeConnection {
  int fd = -1;         // connected, or -1
  std::string error;   // why not
  NodeStateReply reply;
};

// Connects to the socket at path and reads the door's first line (waiting at most
// timeoutMs for it). Without a door listening the error says so.
NodeConnection ConnectToNode(const std::string& path, int timeoutMs);
