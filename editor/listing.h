#pragma once
// The word listing: 15 records a page, each with its number, word and hint, and after
// every page a prompt for the next or previous page, leaving, or editing by number.

void ListWords();

// The prompt under a page; sets Editor.PageDone once it has been answered.
void MorePrompt();
