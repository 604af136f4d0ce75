#pragma once
// A save measured as a door makes it: cold, in a fresh process (the door's save by
// `bench_scores --save-once NAME`, which times SaveScore alone), beside its floor, a
// fresh C process writing the same new file the plainest way it can
// (floor/save_copy.c: copy_file_range, or read and write, then fsync, rename and a
// directory fsync). Door and floor runs take turns, so both meet the disk in the same
// state; the floor is the better of its two ways, by median. Run in the directory
// that holds scores.dat.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "game/scorefile.h"

namespace bench {

// A score file of `players` records, "Player 0" to "Player N-1", every one scoring.
inline void WriteScoreFile(size_t players) {
  std::string bytes;
  bytes.reserve(players * kScoreRecordSize);
  unsigned char raw[kScoreRecordSize];
  for (size_t i = 0; i < players; ++i) {
    ScoreRecord record{"Player " + std::to_string(i), static_cast<int32_t>(1 + i % 30000), 3, 25, 12, 1997, 9, 5};
    EncodeScoreRecord(record, raw);
    bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
  }
  std::ofstream(kScoreFileName, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs a program and reads the milliseconds it prints; -1 when it fails.
inline double TimedRun(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  char text[64] = {};
  ssize_t n = read(out[0], text, sizeof text - 1);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::atof(text);
}

inline double MedianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct ColdSave {
  double door = 0, floor = 0;
  const char* floorWay = "";
};

// `runs` saves of callers in the middle of a file of `players` records (each a
// different caller, so that every save moves a record from the middle to the end).
inline ColdSave MeasureColdSaves(const std::string& buildDir, size_t players, int runs) {
  WriteScoreFile(players);
  const std::string door = buildDir + "/bench/bench_scores";
  const std::string floor = buildDir + "/bench/floor_save_copy";
  std::vector<double> doorMs, kernelMs, bufferMs;
  for (int i = 0; i < runs; ++i) {
    size_t middle = players / 2 + static_cast<size_t>(i);
    std::string offset = std::to_string(players / 2 * kScoreRecordSize);
    std::string length = std::to_string(kScoreRecordSize);
    doorMs.push_back(TimedRun({door, "--save-once", "Player " + std::to_string(middle)}));
    kernelMs.push_back(TimedRun({floor, kScoreFileName, "floor.dat", offset, length, "cfr"}));
    bufferMs.push_back(TimedRun({floor, kScoreFileName, "floor.dat", offset, length, "rw"}));
  }
  ColdSave figure;
  auto failed = [](const std::vector<double>& v) { return std::count(v.begin(), v.end(), -1.0) > 0; };
  if (failed(doorMs) || failed(kernelMs) || failed(bufferMs)) std::puts("  (a save or floor run failed)");
  figure.door = MedianOf(doorMs);
  double kernel = MedianOf(kernelMs), buffer = MedianOf(bufferMs);
  figure.floor = std::min(kernel, buffer);
  figure.floorWay = kernel <= buffer ? "copy_file_range" : "read/write";
  std::remove("floor.dat");
  return figure;
}

}  // namespace bench
