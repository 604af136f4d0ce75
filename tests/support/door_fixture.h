#pragma once
// A fresh door for each test: default door state, a headless console with an empty
// screen, no exit handlers, an in-memory link (not in use until LocalOnly is cleared),
// a fixed clock that the test can move, and a fresh temporary working directory.

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "tests/support/memorylink.h"

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts the door in remote mode with ANSI on (the link in use, colours reset).
  void GoRemote(bool ansi = true);
  // Local mode with ANSI on, as after a local start-up.
  void GoLocal(bool ansi = true);

  // Writes a file in the working directory.
  void WriteFile(const std::string& name, const std::string& content);
  std::string ReadFile(const std::string& name);

  // Row of the local console as text (80 characters, CP437 bytes).
  std::string Row(int row);

  MemoryLink* link = nullptr;
  LocalTime clock{1997, 12, 25, 4, 9, 5, 0};
  std::string workDir;

 private:
  std::string oldDir_;
};
