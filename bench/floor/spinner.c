/* The floor for a spinner prompt: every 40 ms, or at once when a byte comes, it puts
   the next frame (a cursor move and a character) on its output, as a door's spinner
   does; with a second terminal on descriptor 3 (the sysop's mirror) the frame goes
   there too. */
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

int main(void) {
  static const char frames[4] = {'|', '/', '-', '\\'};
  char frame[] = "\x1b[2;11Hx\x1b[2;11H";
  int mirror = fcntl(3, F_GETFD) != -1;
  struct pollfd p = {0, POLLIN, 0};
  for (unsigned i = 0;; ++i) {
    frame[7] = frames[i % 4];
    if (write(1, frame, sizeof frame - 1) < 0) return 1;
    if (mirror && write(3, frame, sizeof frame - 1) < 0) return 1;
    int n = poll(&p, 1, 40);
    if (n > 0) {
      char byte;
      if (read(0, &byte, 1) <= 0) return 0;
    }
  }
}
