#pragma once
// Small path helpers of the file layer.

#include <string>

// "a/b/c" -> "a/b"; "c" -> "."; "/c" -> "/".
std::string DirectoryOf(const std::string& path);
// "a/b/c" -> "a/b/"; "c" -> "": what goes before a name to put it beside `path`.
std::string DirectoryPrefix(const std::string& path);
// The path from the root: a relative one is taken from the current directory (for the
// sysop's log, which must say exactly which file was looked for).
std::string AbsolutePath(const std::string& path);
// Makes a rename in the directory durable; a directory that cannot be opened is left.
void SyncDirectory(const std::string& dir);
