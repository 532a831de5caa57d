/*
 * Turns a fixed end time into poll timeouts, so that repeated waits share one time budget.
 */
#include "deadline.h"

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace harness {

int Deadline::remainingMs() const
{
    const auto left = std::chrono::duration_cast<milliseconds>(end_ - Clock::now()).count();
    // Clamped at zero because poll takes a negative timeout as no limit.
    return left > 0 ? static_cast<int>(left) : 0;
}

bool waitReadable(int fd, const Deadline& deadline)
{
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int n = poll(&p, 1, deadline.remainingMs());
        if (n > 0) {
            return true;
        }
        if (n == 0) {
            return false;
        }
        // An interrupted poll is retried with the time then left, so signals do not prolong the
        // wait.
        if (errno != EINTR) {
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
    }
}

}  // namespace harness
