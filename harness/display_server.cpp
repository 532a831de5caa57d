#include "display_server.h"

#include "deadline.h"
#include "processes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace harness
