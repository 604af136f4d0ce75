#pragma once
// Reads of the game's data files. The configuration is read whole; the score file,
// which grows with every new player, is walked record by record through one buffer
// of a fixed size, so a save or a look-up touches the same few pages of memory
// however many players there are, with one read call per 64 KiB.

#include <sys/types.h>

#include <cstddef>
#include <string>

// Every byte from the descriptor's current position to the end of the file. A read
// error ends the program with a run-time error.
std::string ReadRest(int fd);

// The bytes of the named file (found under any case). False when it does not exist;
// any other failure to open or read it ends the program with a run-time error.
bool ReadFileIfPresent(const std::string& name, std::string& bytes);

// An open file's descriptor, closed when it goes out of scope.
class OpenedFile {
 public:
  explicit OpenedFile(int fd) : fd_(fd) {}
  ~OpenedFile();
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_;
};

inline constexpr size_t kRecordBufferSize = 64 * 1024;

// Fills `buffer` (at most `size` bytes) from offset `at` and returns how many bytes
// of whole records of `recordSize` it holds: 0 at the end of the file (a torn last
// record is not a record). A read error ends the program with a run-time error.
size_t ReadWholeRecords(int fd, off_t at, unsigned char* buffer, size_t size, size_t recordSize);

// Calls visit(record, offset) for every whole record of the open file in file order,
// until it returns false.
template <typename Visit>
void ForEachRecord(int fd, size_t recordSize, Visit visit) {
  unsigned char buffer[kRecordBufferSize];
  const size_t size = kRecordBufferSize - kRecordBufferSize % recordSize;
  off_t at = 0;
  while (size_t got = ReadWholeRecords(fd, at, buffer, size, recordSize)) {
    for (size_t i = 0; i < got; i += recordSize)
      if (!visit(static_cast<const unsigned char*>(buffer + i), at + static_cast<off_t>(i))) return;
    at += static_cast<off_t>(got);
  }
}
