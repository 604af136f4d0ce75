#include "game/wordfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "door/text.h"
#include "platform/files.h"
#include "platform/programend.h"

namespace {
void PutText(unsigned char* at, const std::string& text, size_t capacity) {
  size_t n = std::min(text.size(), capacity);
  std::memset(at, 0, capacity + 1);
  at[0] = static_cast<unsigned char>(n);
  std::memcpy(at + 1, text.data(), n);
}

std::string GetText(const unsigned char* at, size_t capacity) {
  size_t n = std::min<size_t>(at[0], capacity);
  return std::string(reinterpret_cast<const char*>(at + 1), n);
}
}  // namespace

void EncodeWordRecord(const WordRecord& record, unsigned char out[kWordRecordSize]) {
  PutText(out, record.Word, kWordCapacity);
  PutText(out + kWordCapacity + 1, record.Hint, kHintCapacity);
}

WordRecord DecodeWordRecord(const unsigned char in[kWordRecordSize]) {
  return WordRecord{GetText(in, kWordCapacity), GetText(in + kWordCapacity + 1, kHintCapacity)};
}

WordFile::~WordFile() { Close(); }

WordFile::WordFile(WordFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

WordFile& WordFile::operator=(WordFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool WordFile::OpenExisting(const std::string& name) {
  Close();
  fd_ = OpenPlainFile(ResolveFileName(name), O_RDWR);
  return fd_ >= 0;
}

bool WordFile::OpenForReading(const std::string& name) {
  Close();
  fd_ = OpenPlainFile(ResolveFileName(name), O_RDONLY);
  return fd_ >= 0;
}

void WordFile::Create(const std::string& name) {
  Close();
  fd_ = open(ResolveFileName(name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) FailFileError(errno);
}

int32_t WordFile::Count() const {
  struct stat st {};
  if (fstat(fd_, &st) != 0) FailFileError(errno);
  return static_cast<int32_t>(st.st_size / static_cast<off_t>(kWordRecordSize));
}

WordRecord WordFile::Read(int32_t n) const {
  unsigned char buf[kWordRecordSize];
  ssize_t got = pread(fd_, buf, sizeof buf, static_cast<off_t>(n) * static_cast<off_t>(kWordRecordSize));
  if (got < 0) FailFileError(errno);
  if (got != static_cast<ssize_t>(sizeof buf)) throw RunTimeError{100};  // read past the end
  return DecodeWordRecord(buf);
}

void WordFile::Write(int32_t n, const WordRecord& record) {
  unsigned char buf[kWordRecordSize];
  EncodeWordRecord(record, buf);
  off_t at = static_cast<off_t>(n) * static_cast<off_t>(kWordRecordSize);
  ssize_t put = pwrite(fd_, buf, sizeof buf, at);
  if (put < 0) FailFileError(errno);
  if (put != static_cast<ssize_t>(sizeof buf)) FailFileError(ENOSPC);
}

void WordFile::Append(const WordRecord& record) { Write(Count(), record); }

void WordFile::Sync() {
  if (fd_ >= 0 && fsync(fd_) != 0) FailFileError(errno);
}

void WordFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void WordFile::Delete(const std::string& name) { EraseFile(name); }
