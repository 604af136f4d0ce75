#pragma once
// File rules shared by the programs: names found under any case, small text files
// read with a cap from plain files only, shared files replaced so that the old or
// the new whole file is there at every instant, and one lock that serialises every
// read-modify-write of the files shared by the nodes and the editor.

#include <sys/types.h>
#include <sys/uio.h>

#include <string>
#include <vector>

// The name under which the file exists in its directory, matched without regard to
// case ("WORDS.DAT" finds words.dat); the name as given when no such file exists.
// Only the last path component is matched.
std::string ResolveFileName(const std::string& path);

// The file a name finally stands for: symbolic links are followed (also one whose
// target does not exist yet); any other name is returned as it is.
std::string FinalPath(const std::string& path);

// A file nobody may write (no write permission bit) or this process may not write:
// the sysop has frozen it. The name is resolved as above and its links followed;
// false when there is no such file.
bool FileWriteProtected(const std::string& path);

// Syncs `staged` to disk and renames it over `target` (resolved as above), then syncs
// the directory. Returns false (errno set) when a step fails; `target` is then unchanged.
bool ReplaceFile(const std::string& staged, const std::string& target);

// Writes all of `size` bytes or returns false with errno set.
bool WriteAll(int fd, const void* data, size_t size);

// Opens a data file that must be a plain file (flags as for open, without O_CREAT).
// Never blocks: a FIFO without a writer, a device, a directory under the name is
// refused at once with EACCES, as the open of something that is no file. -1 with
// errno set on failure.
int OpenPlainFile(const std::string& path, int flags);

// Small text files the sysop or the BBS hands to the door (configuration, drop files).
// They may be anything a name can stand for: a FIFO without a writer, a device that
// never ends, a directory. Only a regular file is read, opened without blocking, and
// at most `cap` bytes of it; a termination signal ends the program during the read.
inline constexpr size_t kSmallFileCap = 64 * 1024;
enum class SmallFileStatus {
  Read,
  Missing,        // no such file
  NotAPlainFile,  // a FIFO, a device, a directory: refused unread
  Unopenable,     // open failed (permissions, a link loop, ...)
  ReadFailed,     // opened, then a read failed
};
struct SmallFile {
  SmallFileStatus status = SmallFileStatus::Missing;
  int error = 0;      // errno of a failed open or read
  std::string bytes;  // with Read: the first `cap` bytes
};
SmallFile ReadSmallFile(const std::string& path, size_t cap = kSmallFileCap);

// A rewrite of a shared file through a staging file: the new contents go to
// `stagingName` in the directory of the file that `target` finally stands for (so a
// symbolic link keeps pointing at the shared file, which gets the new contents), then
// are synced and renamed over it, and the directory is synced. The new file keeps the
// old one's permissions and group, and its owner where the process may set it. A
// staging file that is not put in place is removed at once. The caller holds the
// shared-files lock throughout. Every step returns false with errno set on failure.
class StagedRewrite {
 public:
  StagedRewrite(const std::string& target, const std::string& stagingName);
  ~StagedRewrite();
  StagedRewrite(const StagedRewrite&) = delete;
  StagedRewrite& operator=(const StagedRewrite&) = delete;

  bool Open();
  bool Write(const void* data, size_t size);
  // Writes the parts in order, as many system calls as the count needs.
  bool WriteParts(const iovec* parts, size_t count);
  // Appends `length` bytes of the open file `from`, starting at `at`, without taking
  // them through memory where the file system copies in the kernel
  // (copy_file_range), else through a fixed buffer. A source that ends early is an
  // error (EIO).
  bool CopyRange(int from, off_t at, size_t length);
  // From now on CopyRange takes every byte through its buffer, as it does on a file
  // system that refuses copy_file_range.
  void CopyThroughMemory() { kernelCopy_ = false; }
  // Sync, rename over the target, sync the directory.
  bool Commit();
  // Removes the staging file now (a failed write must not leave it on a full disk).
  void Abandon();

  const std::string& StagingPath() const { return staging_; }
  const std::string& TargetPath() const { return target_; }

 private:
  bool Fail();  // abandons the rewrite, keeping errno
  bool CopyThroughBuffer(int from, off_t at, size_t length);

  std::string target_;   // the final file, in its own directory
  std::string staging_;  // beside it
  int fd_ = -1;
  bool created_ = false;
  bool kernelCopy_ = true;  // until the file system refuses copy_file_range
};

// An exclusive lock on the shared files of the current directory, held while it
// lives. Every program that rewrites "words.dat" or "scores.dat", or uses "temp.$$$",
// holds it meanwhile. Every node locks the same file whatever its user's rights: the
// lock file "brogh.lck" in the current directory, and in the directory of any shared
// file that is a link into another one. A missing lock file is created (never
// removed or replaced afterwards) with the mode LockFileMode gives. When a lock file
// can be neither opened nor created, or not locked, the program reports the path to
// the sysop and ends with a run-time error: nothing is ever saved unlocked.
class SharedFilesLock {
 public:
  SharedFilesLock();
  ~SharedFilesLock();
  SharedFilesLock(const SharedFilesLock&) = delete;
  SharedFilesLock& operator=(const SharedFilesLock&) = delete;

 private:
  void Release();
  std::vector<int> fds_;
};

// The lock file's name, beside the data files.
inline constexpr const char* kLockFileName = "brogh.lck";

// The mode of a lock file created in a directory of mode `directoryMode`: the owner
// reads and writes it, the group and the others as they may read and write the
// directory, so nodes of the directory's group (or of every user) can take it too.
mode_t LockFileMode(mode_t directoryMode);
