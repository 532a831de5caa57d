#include "display_server.h"

#include "deadline.h"
#include "processes.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace harness {

pid_t startXServer(std::vector<std::string> command, std::string& display)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    const std::string server = command.at(0);
    command.insert(command.begin() + 1, {"-displayfd", std::to_string(fds[1])});
    Spawn how;
    how.argv = command;
    how.inheritFd = fds[1];
    pid_t pid = spawn(how);
    close(fds[1]);
    std::string number;
    const Deadline deadline(milliseconds(10000));
    char c = 0;
    while (waitReadable(fds[0], deadline) && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty() || c != '\n') {
        killAndWait(pid);
        throw std::runtime_error(server + " did not report a display within 10 s");
    }
    display = ":" + number;
    return pid;
}

XServerProcess::XServerProcess(std::vector<std::string> command)
{
    pid_ = startXServer(std::move(command), display_);
}

XServerProcess::~XServerProcess()
{
    endAndWait(pid_);
}

void XServerProcess::kill()
{
    killAndWait(pid_);
}

void endAndWait(pid_t& pid, bool wholeGroup)
{
    if (pid <= 0) {
        return;
    }
    const pid_t target = wholeGroup ? -pid : pid;
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    ::kill(target, SIGTERM);
    if (pidfd < 0 || !waitReadable(pidfd, Deadline(milliseconds(2000)))) {
        ::kill(target, SIGKILL);
    }
    if (pidfd >= 0) {
        close(pidfd);
    }
    waitpid(pid, nullptr, 0);
    pid = -1;
}

void killAndWait(pid_t& pid)
{
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

}  // namespace harness
