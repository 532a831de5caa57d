// A Wine prefix of the test's own, new for each test so that Wine's first
// start is part of it, made under the build folder on the test's X display
// and removed, with every Wine process in it ended, when the test is done.
// A prefix that cannot be made ends the test at once (an exception), saying
// so and what wineboot printed: the program never ran.
#pragma once

// Before the X11 headers, whose None and Bool macros clash with it.
#include <gtest/gtest.h>

#include "launchers.h"
#include "processes.h"
#include "test_name.h"
#include "tests_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace menu {

using namespace harness;

class WinePrefix {
public:
    // Quiet, and without the Mono, Gecko and menu-builder helpers a new prefix
    // would set up; a test of the prefix itself may disable others. In a
    // UTF-8 locale, so that Wine names the files of a title beyond ASCII
    // ("C:\Program Files\Étoile") in UTF-8 and writes its tools' output so.
    explicit WinePrefix(std::string display, const std::string& disabledDlls = "mscoree,mshtml,winemenubuilder.exe")
        : path_(std::filesystem::path(WINE_PREFIXES_DIR) / (testName() + "-" + std::to_string(getpid()))),
          environment_{"WINEPREFIX=" + path_.string(), "WINEDEBUG=-all", "WINEDLLOVERRIDES=" + disabledDlls + "=d",
                       "LANG=C.UTF-8", "LC_ALL=C.UTF-8"},
          display_(std::move(display))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_.parent_path());
        // Wine's first start in a new prefix runs a wineboot of its own, which
        // installs the prefix (wine.inf, through rundll32) before the one
        // started here may load kernel32.dll from it: their errors are kept
        // for the message of a prefix that cannot be made.
        std::vector<std::string> env = environment_;
        std::replace(env.begin(), env.end(), std::string("WINEDEBUG=-all"), std::string("WINEDEBUG=-all,err+all"));
        env.push_back("DISPLAY=" + display_);
        // Under load, a process of the install at times finds the address of
        // Windows' shared user data taken ("failed to map the shared user
        // data: c0000018") and the install stops, leaving no kernel32.dll:
        // that is told apart and the prefix made anew, twice at most.
        std::string earlier;
        for (int attempt = 1;; ++attempt) {
            Process boot({WINE, "wineboot", "--init"}, env);
            const auto booted = boot.waitExit(milliseconds(60000));
            if (booted && exitedWith0(*booted)) {
                return;
            }
            const bool addressTaken = boot.output().find("failed to map the shared user data") != std::string::npos;
            std::string failure = installed() + "; wineboot --init " + boot.describe();
            if (!addressTaken || attempt == 3) {
                failure += earlier;
                throw std::runtime_error("the Wine prefix " + path_.string() +
                                         " could not be made, so the program never ran: " + failure);
            }
            earlier += "\n(made anew after attempt " + std::to_string(attempt) + ", which failed so: " + failure + ")";
            Process server({WINESERVER, "--kill"}, environment_);
            (void)server.waitExit(milliseconds(20000));
            std::filesystem::remove_all(path_);
        }
    }

    ~WinePrefix()
    {
        // The prefix can go once its wineserver, and with it every Wine process, has ended.
        Process server({WINESERVER, "--kill"}, environment_);
        EXPECT_TRUE(server.waitExit(milliseconds(20000))) << "wineserver --kill did not return";
        waitForAllToEnd();
        // Debian's wineserver keeps its socket in a folder of its own in /tmp,
        // which the prefix names (its file wineserver) and the server leaves.
        std::ifstream named(path_ / "wineserver");
        std::string folder;
        const auto plain = [](unsigned char c) { return std::isalnum(c) != 0; };
        if (std::getline(named, folder) && folder.rfind("wine-", 0) == 0 && folder.size() > 5 &&
            std::all_of(folder.begin() + 5, folder.end(), plain)) {
            std::filesystem::remove_all(std::filesystem::temp_directory_path() / folder);
        }
        std::filesystem::remove_all(path_);
    }

    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // The prefix's folder: its drive_c and its registry (system.reg, user.reg).
    const std::filesystem::path& path() const { return path_; }

    // What a Windows program's environment holds besides DISPLAY.
    const std::vector<std::string>& environment() const { return environment_; }

    // Runs a Windows command (wine's argument list) on the test's display to
    // its end; fails the test unless it ends within the timeout with status 0,
    // saying what the command and Wine's errors said. A start that finds the
    // shared user data's address taken, as the prefix's may, is tried again,
    // twice at most. Returns what it printed on stdout.
    std::string run(const std::vector<std::string>& command, milliseconds timeout = milliseconds(20000)) const
    {
        std::vector<std::string> argv = {WINE};
        argv.insert(argv.end(), command.begin(), command.end());
        std::vector<std::string> env = environment_;
        std::replace(env.begin(), env.end(), std::string("WINEDEBUG=-all"), std::string("WINEDEBUG=-all,err+all"));
        env.push_back("DISPLAY=" + display_);
        std::string earlier;
        for (int attempt = 1;; ++attempt) {
            Process p(argv, env);
            const auto status = p.waitExit(timeout);
            if (status && exitedWith0(*status)) {
                return p.stdoutText();
            }
            const std::string failure = command[0] + " " + p.describe();
            if (p.output().find("failed to map the shared user data") == std::string::npos || attempt == 3) {
                ADD_FAILURE() << failure << earlier;
                return p.stdoutText();
            }
            earlier += "\n(run again after attempt " + std::to_string(attempt) + ", which failed so: " + failure + ")";
        }
    }

    // Waits until every Windows process in the prefix has ended, such as the
    // copy of itself an NSIS uninstaller starts and does not wait for.
    void waitForAllToEnd() const
    {
        Process server({WINESERVER, "--wait"}, environment_);
        EXPECT_TRUE(server.waitExit(milliseconds(20000))) << "wineserver --wait did not return";
    }

    // A Linux path as Windows programs under Wine name it, on drive Z:.
    static std::string windowsPath(const std::filesystem::path& linuxPath)
    {
        std::string windows = "Z:" + linuxPath.string();
        std::replace(windows.begin(), windows.end(), '/', '\\');
        return windows;
    }

    // Where a path on the prefix's drive C: is, such as "C:\Program Files".
    std::filesystem::path onDriveC(std::string windowsPath) const
    {
        std::replace(windowsPath.begin(), windowsPath.end(), '\\', '/');
        return path_ / "drive_c" / windowsPath.substr(windowsPath.find(':') + 2);
    }

private:
    // What the first start's install left in C:\windows\system32.
    std::string installed() const
    {
        const std::filesystem::path system32 = onDriveC("C:\\windows\\system32");
        std::error_code none;
        const auto files =
            std::distance(std::filesystem::directory_iterator(system32, none), std::filesystem::directory_iterator());
        return "the install put " + std::to_string(files) + " files in " + system32.string() +
               (std::filesystem::exists(system32 / "kernel32.dll") ? ", kernel32.dll among them"
                                                                   : ", kernel32.dll not among them");
    }

    std::filesystem::path path_;
    std::vector<std::string> environment_;
    std::string display_;
};

// How the Windows program is started in a prefix. Wine hands its Linux
// environment to Windows programs, and freeglut on Windows takes DISPLAY for
// a display device name, which fails ("CreateDC failed"). On Windows DISPLAY
// is unset, so the program is started through cmd, which clears it from the
// program's Windows environment; Wine's X11 driver keeps the display it was
// started on. Wine's first start in a new prefix takes seconds, and its X11
// driver may draw a frame, then another, further apart than on X.
inline Launcher underWine()
{
    Launcher wine;
    wine.command = {WINE, "cmd", "/c", "set", "DISPLAY=&&"};
    wine.startTimeout = milliseconds(30000);
    wine.quietGap = milliseconds(2000);
    wine.exitTimeout = milliseconds(10000);
    wine.timedToExit = true;  // the Windows program, never sanitized
    return wine;
}

}  // namespace menu
