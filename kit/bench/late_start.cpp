// Starts a program so many milliseconds late, waiting on a deadline, then
// becoming it: a menu plainly slower to its first frame, for the verdict
// test to fail.
//   late-start MILLISECONDS PROGRAM [ARG...]
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    char* end = nullptr;
    const long ms = argc < 3 ? -1 : std::strtol(argv[1], &end, 10);
    if (ms < 0 || *end != '\0') {
        return 2;
    }
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += ms / 1000;
    until.tv_nsec += (ms % 1000) * 1'000'000;
    if (until.tv_nsec >= 1'000'000'000) {
        until.tv_nsec -= 1'000'000'000;
        ++until.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    execv(argv[2], argv + 2);
    return 127;
}
