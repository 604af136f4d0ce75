#pragma once
// The console socket: every running door offers its local console on a UNIX socket
// of its own (where: socket_path.h), so a sysop can attach a terminal to a door that
// started headless, whenever he likes, with brogh-console. It costs nothing while
// nobody comes: the listening socket only joins the waits the door makes anyway.
//
// A connection is served at once, inside the wait that saw it:
//   - a peer that is neither the door's user nor root is refused and the refusal
//     logged;
//   - the first line sent is the node's state, for a listing and for the program to
//     know where it is:  "OK" or "BUSY", then tab-separated node, caller, minutes
//     left, what the caller is doing, and after BUSY why the attach is refused;
//   - OK: the connection becomes the console's terminal (ConsoleAttach): the whole
//     screen is drawn on it, then every change; the bytes it sends are the sysop's
//     keys. Its end (the sysop detached, his terminal closed, the program killed)
//     leaves the door headless again, the caller's visit untouched;
//   - BUSY: the console has a terminal already (a door started with one, or another
//     sysop attached first): one at a time, the first keeps it.

#include <functional>
#include <string>

// The node's fields for the first line: caller, minutes left, what the caller does.
struct NodeState {
  std::string caller;
  int minutesLeft = 0;
  std::string doing;
};

// Offers the console of `node` for the door in the current directory. A live socket
// of another door on the same node, or a runtime directory that is not safe, leaves
// the door without one (logged); a stale one left by a killed door is replaced.
// Returns whether the socket is offered.
bool ConsoleOfferSocket(int node, std::function<NodeState()> describe);
// Closes and removes the socket (at the end of the run; ConsoleStop calls it).
void ConsoleWithdrawSocket();
// The socket's path while it is offered, else empty.
std::string ConsoleSocketInUse();

// The first line for a node's state (see above), and its reading by brogh-console.
std::string NodeStateLine(bool ok, int node, const NodeState& state, const std::string& refusal);
struct NodeStateReply {
  bool ok = false;
  int node = 0;
  NodeState state;
  std::string refusal;
};
bool ParseNodeStateLine(const std::string& line, NodeStateReply& reply);
