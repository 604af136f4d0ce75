#pragma once
// Changing and deleting words: one record by its number (from the listing), or every
// record in turn (from the menu). Both end in one rewrite of the word file.

#include <cstdint>

// Shows record n and lets the sysop edit it, delete it or leave it. Leaves the word
// file closed; after an edit or a deletion the file has been replaced.
void EditWordNumber(int32_t n);

// Walks through every record: edit, keep, delete, or quit keeping the rest.
void EditAllWords();

// Opens Editor.WordFile for reading; a missing file ends the program with a run-time error.
void OpenWordFileForReading();
