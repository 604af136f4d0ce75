/* The floor for a spinner prompt: every 40 ms, or at once when a byte comes, it puts
   the next frame (a cursor move and a character) on its output, as a door's spinner does. */
#include <poll.h>
#include <unistd.h>

int main(void) {
  static const char frames[4] = {'|', '/', '-', '\\'};
  char frame[] = "\x1b[2;11Hx\x1b[2;11H";
  struct pollfd p = {0, POLLIN, 0};
  for (unsigned i = 0;; ++i) {
    frame[7] = frames[i % 4];
    if (write(1, frame, sizeof frame - 1) < 0) return 1;
    int n = poll(&p, 1, 40);
    if (n > 0) {
      char byte;
      if (read(0, &byte, 1) <= 0) return 0;
    }
  }
}
