// Deadlines for the harness's waits: every wait has one, nothing sleeps a
// fixed time and hopes.
#pragma once

#include <chrono>

namespace harness {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long any single wait may take before the harness gives up.
constexpr milliseconds defaultTimeout{5000};

// A point in time a wait gives up at: expired() once it has passed.
class Deadline {
public:
    explicit Deadline(milliseconds d) : end_(Clock::now() + d) {}
    bool expired() const { return Clock::now() >= end_; }
    int remainingMs() const;

private:
    Clock::time_point end_;
};

// Waits until the file descriptor is readable; false when the deadline passes first.
bool waitReadable(int fd, const Deadline& deadline);

}  // namespace harness
