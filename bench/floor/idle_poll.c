/* The floor for idling: a program that blocks in poll() on its input until a byte comes. */
#include <poll.h>
#include <unistd.h>

int main(void) {
  struct pollfd p = {0, POLLIN, 0};
  char byte;
  for (;;) {
    if (poll(&p, 1, -1) > 0 && read(0, &byte, 1) <= 0) return 0;
  }
}
