// Child processes: one spawn for every child the harness starts (display
// servers, the program under test, the tools tests run), the process type
// with its status and output, and the program lookup.
#pragma once

#include "deadline.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace harness {

// A file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

// A new folder of the harness's own, /tmp/<name>-ROLE.XXXXXX, for a process's
// or a server's files; throws when none can be made.
std::string temporaryFolder(const std::string& role);

// A program as a child that runs in a directory and an environment of its
// own needs it named: an absolute path, found on this process's PATH when
// the program is given by name alone. Throws when there is none.
std::string programPath(const std::string& program);

// How to start a child. It dies with this process (PR_SET_PDEATHSIG), reads
// /dev/null, and writes to the files named or to /dev/null.
struct Spawn {
    std::vector<std::string> argv;                        // argv[0] a path, or a name found on PATH
    std::optional<std::vector<std::string>> environment;  // nothing: this process's
    std::string directory;                                // empty: this process's
    std::string stdoutPath;                               // empty: /dev/null
    std::string stderrPath;                               // empty: /dev/null
    bool ownProcessGroup = false;                         // so that what it starts can be killed with it
    int inheritFd = -1;                                   // a descriptor the child keeps open (Xvfb's -displayfd)
};

// Starts the child and returns its pid; throws when it cannot fork. When
// the program cannot be run, the child says why on its stderr and exits 127.
pid_t spawn(const Spawn& how);

// Ends a child, or the process group it leads, as a session's end does:
// SIGTERM, on which an X server removes its lock file and socket, and SIGKILL
// when the child has not ended within 2 s; waits for it and sets pid to -1.
// With a grace, a child told to end some other way is first given that long
// to end by itself. Does nothing for pid <= 0.
void endAndWait(pid_t& pid, bool wholeGroup = false, milliseconds grace = milliseconds(0));

// The same at once, with SIGKILL, as a crash would end it.
void killAndWait(pid_t& pid, bool wholeGroup = false);

// A child process with a clean environment (only what it is given, HOME and
// any sanitizer options), its own empty working directory (also its HOME) and
// its output captured in files outside that directory. The program is a path,
// or a name found on this process's PATH.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Waits for the process to end; returns its wait status, or nothing on timeout.
    [[nodiscard]] std::optional<int> waitExit(milliseconds timeout = defaultTimeout);
    bool running();
    // User plus system CPU time so far, in clock ticks.
    long cpuTicks() const;
    long residentKiB() const;
    long peakResidentKiB() const;
    std::string output() const;  // stdout followed by stderr
    std::string stdoutText() const;
    std::string stderrText() const;
    // "still running" or how it ended, with what it printed, for messages.
    std::string describe();
    // Names of the entries the process left in its working directory.
    std::vector<std::string> filesCreated() const;

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> status_;
    std::string dir_;
};

// Describes a wait status for messages: "exit 0", "signal 11", ...
std::string describeStatus(int status);
// Whether a wait status is a normal exit with status 0.
bool exitedWith0(int status);

}  // namespace harness
