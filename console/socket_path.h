#pragma once
// Where a node's console socket lives, so that the door and brogh-console find the
// same one from nothing but the door's directory and the node number:
//
//   $XDG_RUNTIME_DIR/brogh/     (when set, an absolute path)
//   /tmp/brogh-<uid>/           (otherwise)
//
// and in it brogh-<device>-<inode>-node<N>.sock, the device and inode numbers being
// those of the door's directory (where brogh.cfg is), so that node 1 of two doors
// never share a socket. The directory is the user's alone: made 0700, and a directory
// found there that is a symbolic link, another user's or open to others is not used.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// The runtime directory for a user, from the value of XDG_RUNTIME_DIR (null or empty
// when unset).
std::string ConsoleRuntimeDir(const char* xdgRuntimeDir, uid_t uid);
// The socket's file name for a door directory (its device and inode) and a node.
std::string ConsoleSocketName(dev_t device, ino_t inode, int node);
// The whole path for a door directory and a node, the runtime directory taken from
// the environment; empty when the door directory cannot be looked at.
std::string ConsoleSocketPath(const std::string& doorDir, int node);
// The runtime directories brogh-console looks in, in order: the user's own (as
// ConsoleRuntimeDir), /tmp/brogh-<uid> when that is another, and for root also the
// places of the door directory's owner (a BBS's user, whose doors root may watch).
std::vector<std::string> ConsoleRuntimeDirCandidates(const char* xdgRuntimeDir, uid_t uid, uid_t doorDirOwner);

// The file name's node, when `name` is a socket of the door directory (for a listing).
std::optional<int> ConsoleSocketNode(const std::string& name, dev_t device, ino_t inode);

// Makes the runtime directory when missing and checks it is safe to listen in: a
// real directory (not a symbolic link) owned by `uid` that nobody else may enter.
// Returns an empty string when it is, else why not.
std::string PrepareRuntimeDir(const std::string& dir, uid_t uid);
// Whether the runtime directory exists and is safe (brogh-console makes none).
std::string CheckRuntimeDir(const std::string& dir, uid_t uid);

// Who may attach: the door's own user, and root.
inline bool ConsolePeerAllowed(uid_t peer, uid_t door) { return peer == door || peer == 0; }
