// Starts a program 50 ms late, waiting on a deadline, then becoming it: a
// menu plainly slower to its first frame, for the verdict test to fail.
//   late-start PROGRAM [ARG...]
#include <unistd.h>

#include <cerrno>
#include <ctime>

int main(int argc, char** argv)
{
    if (argc < 2) {
        return 2;
    }
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += 50'000'000;
    if (until.tv_nsec >= 1'000'000'000) {
        until.tv_nsec -= 1'000'000'000;
        ++until.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    execv(argv[1], argv + 1);
    return 127;
}
