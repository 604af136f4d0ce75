#pragma once
// File rules shared by the programs: names found under any case, shared files
// replaced so that the old or the new whole file is there at every instant, and one
// lock that serialises every read-modify-write of the files shared by the nodes and
// the editor in one directory.

#include <string>

// The name under which the file exists in its directory, matched without regard to
// case ("WORDS.DAT" finds words.dat); the name as given when no such file exists.
// Only the last path component is matched.
std::string ResolveFileName(const std::string& path);

// Syncs `staged` to disk and renames it over `target` (resolved as above), then syncs
// the directory. Returns false (errno set) when a step fails; `target` is then unchanged.
bool ReplaceFile(const std::string& staged, const std::string& target);

// Writes all of `size` bytes or returns false with errno set.
bool WriteAll(int fd, const void* data, size_t size);

// An exclusive lock on the current directory, held while it lives. Every program
// that rewrites "words.dat" or "scores.dat", or uses "temp.$$$", holds it meanwhile.
class SharedFilesLock {
 public:
  SharedFilesLock();
  ~SharedFilesLock();
  SharedFilesLock(const SharedFilesLock&) = delete;
  SharedFilesLock& operator=(const SharedFilesLock&) = delete;

 private:
  int fd_ = -1;
};
