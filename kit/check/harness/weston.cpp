#include "weston.h"

#include "deadline.h"
#include "harness_settings.h"
#include "processes.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace harness {
Weston::Weston() : dir_(temporaryFolder("weston"))
{
    const std::string log = dir_ + "/weston.log";
    Spawn how;
    how.argv = {HARNESS_WESTON,  "--backend=headless-backend.so",
                "--xwayland",    std::string("--socket=") + HARNESS_NAME + "-test",
                "--width=2000",  "--height=1600",
                "--idle-time=0", "--log=" + log};
    // This process's environment, but in a runtime directory of its own and
    // with no display of an outer desktop.
    how.environment = std::vector<std::string>{"XDG_RUNTIME_DIR=" + dir_};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string variable = *e;
        const std::string name = variable.substr(0, variable.find('='));
        if (name != "XDG_RUNTIME_DIR" && name != "DISPLAY" && name != "WAYLAND_DISPLAY") {
            how.environment->push_back(variable);
        }
    }
    // A process group of its own, so that Xwayland and the shell go with it.
    how.ownProcessGroup = true;
    pid_ = spawn(how);
    // Weston writes the line as soon as it listens; Xwayland itself starts on
    // the first X connection.
    const std::string marker = "xserver listening on display ";
    for (const Deadline deadline(milliseconds(10000)); display_.empty();) {
        const std::string text = readFile(log);
        const auto at = text.find(marker);
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            display_ = text.substr(at + marker.size(), text.find('\n', at) - at - marker.size());
        } else if (deadline.expired() || waitpid(pid_, nullptr, WNOHANG) == pid_) {
            killAndWait(pid_, true);
            throw std::runtime_error("weston (" HARNESS_WESTON ") named no X display within 10 s; its log:\n" + text);
        } else {
            // weston offers nothing to wait on before it listens: poll its log.
            pollfd none{};
            poll(&none, 0, 10);
        }
    }
}

Weston::~Weston()
{
    endAndWait(pid_, true);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void Weston::kill()
{
    killAndWait(pid_, true);
}

bool Weston::shows(const XServerLook& look) const
{
    return allNamed(look, "XWAYLAND");
}

}  // namespace harness
