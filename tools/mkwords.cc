// Stand-in until the word list tool lands.
int main() { return 0; }
