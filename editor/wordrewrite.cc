#include "editor/wordrewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files.h"
#include "platform/programend.h"

namespace {
// The whole word file as bytes, and the owner and permissions the file replacing it keeps.
struct WordFileBytes {
  std::string bytes;
  mode_t mode = 0644;
  uid_t owner = static_cast<uid_t>(-1);
  gid_t group = static_cast<gid_t>(-1);
};

WordFileBytes ReadWordFileBytes() {
  int fd = open(ResolveFileName(kWordFileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) FailFileError(errno);
  WordFileBytes file;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    int saved = errno;
    close(fd);
    FailFileError(saved);
  }
  file.mode = st.st_mode & 0777;
  file.owner = st.st_uid;
  file.group = st.st_gid;
  file.bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < file.bytes.size()) {
    ssize_t n = pread(fd, file.bytes.data() + got, file.bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int saved = errno;
      close(fd);
      FailFileError(saved);
    }
    if (n == 0) break;  // shorter than it was a moment ago
    got += static_cast<size_t>(n);
  }
  file.bytes.resize(got);
  close(fd);
  return file;
}

bool SameRecord(const WordRecord& a, const WordRecord& b) { return a.Word == b.Word && a.Hint == b.Hint; }

std::string_view RecordAt(const std::string& bytes, size_t n) {
  return std::string_view(bytes).substr(n * kWordRecordSize, kWordRecordSize);
}

WordRecord DecodeAt(const std::string& bytes, size_t n) {
  return DecodeWordRecord(reinterpret_cast<const unsigned char*>(RecordAt(bytes, n).data()));
}

bool ShownRecordsInPlace(const WordEdits& edits, const std::string& bytes) {
  size_t count = bytes.size() / kWordRecordSize;
  size_t first = static_cast<size_t>(edits.first);
  if (edits.first < 0 || first + edits.decisions.size() > count) return false;
  for (size_t i = 0; i < edits.decisions.size(); ++i)
    if (!SameRecord(DecodeAt(bytes, first + i), edits.decisions[i].shown)) return false;
  return true;
}

// The new file: the records before the edited run, the run with the decisions
// applied, then every byte after it as it stands.
std::string ApplyEdits(const WordEdits& edits, const std::string& bytes) {
  size_t first = static_cast<size_t>(edits.first);
  std::string out = bytes.substr(0, first * kWordRecordSize);
  out.reserve(bytes.size());
  for (size_t i = 0; i < edits.decisions.size(); ++i) {
    const RecordDecision& decision = edits.decisions[i];
    if (decision.action == RecordDecision::Delete) continue;
    if (decision.action == RecordDecision::Replace && !SameRecord(decision.replacement, decision.shown)) {
      unsigned char record[kWordRecordSize];
      EncodeWordRecord(decision.replacement, record);
      out.append(reinterpret_cast<const char*>(record), sizeof record);
    } else {
      out.append(RecordAt(bytes, first + i));  // unchanged: the stored bytes as they are
    }
  }
  out.append(bytes, (first + edits.decisions.size()) * kWordRecordSize);
  return out;
}

// Owner and group where the system allows it (root, or the owner's own groups);
// otherwise the file stays the sysop's.
void KeepOwnership(int fd, uid_t owner, gid_t group) {
  if (fchown(fd, owner, group) != 0 && fchown(fd, static_cast<uid_t>(-1), group) != 0) {
    // Not permitted: the new file belongs to the sysop, with the old permissions.
  }
}

void WriteTempFile(const std::string& bytes, const WordFileBytes& old) {
  int fd = open(EditorTempFileName().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) FailFileError(errno);
  // The nodes may run as another user than the sysop: the new word file keeps the old
  // one's owner and group where the system allows it, and always its permissions.
  KeepOwnership(fd, old.owner, old.group);
  bool ok = fchmod(fd, old.mode) == 0 && WriteAll(fd, bytes.data(), bytes.size());
  int saved = errno;
  close(fd);
  if (!ok) FailFileError(saved);
}
}  // namespace

std::string EditorTempFileName() { return ResolveFileName(kTempFileName); }

bool RewriteWordFile(const WordEdits& edits) {
  SharedFilesLock lock;
  WordFileBytes file = ReadWordFileBytes();
  if (!ShownRecordsInPlace(edits, file.bytes)) return false;
  WriteTempFile(ApplyEdits(edits, file.bytes), file);
  ReplaceWordFile();
  return true;
}

void ReplaceWordFile() {
  // The same in both builds: the staged file is synced and renamed over the word
  // file, never erasing or copying into it, so no instant finds it missing or half
  // written.
  if (!ReplaceFile(EditorTempFileName(), kWordFileName)) FailFileError(errno);
}
