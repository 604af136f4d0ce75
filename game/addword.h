#pragma once
// A caller adds a word with a hint.

#include <string_view>

void AddWord();
bool IsLettersOnly(std::string_view text);
