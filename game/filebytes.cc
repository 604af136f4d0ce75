#include "game/filebytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/programend.h"

std::string ReadRest(int fd) {
  // Sized from the file's length so that the usual case is a single read into place;
  // the loop still copes with a file that grows meanwhile.
  struct stat st {};
  size_t expected = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  std::string bytes(expected + 1, '\0');
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) bytes.resize(bytes.size() * 2);
    ssize_t got = read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      FailFileError(errno);
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  bytes.resize(have);
  return bytes;
}

bool ReadFileIfPresent(const std::string& name, std::string& bytes) {
  int fd = open(ResolveFileName(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    FailFileError(errno);
  }
  try {
    bytes = ReadRest(fd);
  } catch (const RunTimeError&) {
    close(fd);
    throw;
  }
  close(fd);
  return true;
}

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) close(fd_);
}

size_t ReadWholeRecords(int fd, off_t at, unsigned char* buffer, size_t size, size_t recordSize) {
  size_t have = 0;
  while (have < size) {
    ssize_t got = pread(fd, buffer + have, size - have, at + static_cast<off_t>(have));
    if (got < 0) {
      if (errno == EINTR) continue;
      FailFileError(errno);
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  return have - have % recordSize;
}
