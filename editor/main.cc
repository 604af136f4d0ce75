// vorblan: the word-list editor of Quib's Hangman.
int main() { return 0; }
