/* The floor for a save: the plainest way to write the file a save writes, knowing
 * already where the caller's record is. Writes TARGET as SOURCE with the LENGTH bytes
 * at OFFSET moved to the end (through a staging file, synced, renamed, the directory
 * synced), and prints the milliseconds that took, from its own start, so that it is
 * measured cold in a fresh process as a door's save is.
 *
 *   floor_save_copy SOURCE TARGET OFFSET LENGTH cfr|rw
 *
 * cfr copies the runs with copy_file_range, rw with read and write through a 64 KiB
 * buffer. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static int kernelCopy;

static int Copy(int in, off_t at, size_t length, int out) {
  static char buffer[64 * 1024];
  while (length > 0) {
    ssize_t n;
    if (kernelCopy) {
      n = copy_file_range(in, &at, out, NULL, length, 0);
    } else {
      n = pread(in, buffer, length < sizeof buffer ? length : sizeof buffer, at);
      if (n > 0 && write(out, buffer, (size_t)n) != n) return -1;
      at += n;
    }
    if (n <= 0) return -1;
    length -= (size_t)n;
  }
  return 0;
}

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
  double start = Now();
  if (argc != 6) return 2;
  off_t offset = (off_t)atoll(argv[3]);
  size_t length = (size_t)atoll(argv[4]);
  kernelCopy = strcmp(argv[5], "cfr") == 0;
  int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) return 1;
  int out = open("floor.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  char record[256];
  if (out < 0 || length > sizeof record) return 1;
  if (Copy(in, 0, (size_t)offset, out) != 0) return 1;
  if (Copy(in, offset + (off_t)length, (size_t)(st.st_size - offset) - length, out) != 0) return 1;
  if (pread(in, record, length, offset) != (ssize_t)length || write(out, record, length) != (ssize_t)length)
    return 1;
  close(in);
  if (fsync(out) != 0 || close(out) != 0 || rename("floor.tmp", argv[2]) != 0) return 1;
  int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) return 1;
  close(dir);
  printf("%.4f\n", Now() - start);
  return 0;
}
