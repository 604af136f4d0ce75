#pragma once
// brogh-console's command line:  brogh-console [DIR] NODE | [DIR] [--list] | --help

#include <string>
#include <vector>

struct ConsoleArguments {
  enum class Mode { Attach, List, Help, Wrong } mode = Mode::Wrong;
  std::string doorDir = ".";
  int node = 0;
  std::string problem;  // Wrong: what is wrong
};

ConsoleArguments ParseConsoleArguments(const std::vector<std::string>& args);
std::string ConsoleUsage();
