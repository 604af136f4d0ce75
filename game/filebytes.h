#pragma once
// Whole-file reads for the game's small data files. The score file and the
// configuration are read in one go rather than record by record: one read call for
// the whole file keeps a save or a listing to a few system calls however many
// players there are.

#include <string>

// Every byte from the descriptor's current position to the end of the file. A read
// error ends the program with a run-time error.
std::string ReadRest(int fd);

// The bytes of the named file (found under any case). False when it does not exist;
// any other failure to open or read it ends the program with a run-time error.
bool ReadFileIfPresent(const std::string& name, std::string& bytes);

