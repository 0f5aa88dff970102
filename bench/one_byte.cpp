// The least a program takes to its first byte on a terminal: it writes one
// byte and ends, with no library but the C library (linked as needed).
// game_bench times the game's start beside it.
#include <unistd.h>

int main() {
    return write(STDOUT_FILENO, "x", 1) == 1 ? 0 : 1;
}
