#pragma once
// Showing one word record and asking the sysop for its new word and hint.

// Shows Editor.CurrentWord's word and hint at window rows 8 and 10.
void ShowWordRecord();

// Asks for a new word and hint for Editor.CurrentWord (Enter keeps the old one) and
// stores them when the sysop agrees to save. The word is stored in capitals.
void EditWordRecord();
