// The platforms table: a row per display server, system or architecture the
// menu runs on, each checked against the same expected frames and closed the
// same way (platforms_test.cpp). A platform's file contributes its rows with
// addPlatforms, and leaves out the rows its artifact is not built for.
#pragma once

#include "menu_fixture.h"
#include "tests_settings.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace menu {

// What runs in place of the built program on a platform, set up for one test
// on its display: the program, its environment besides DISPLAY, and what must
// live until the test ends (a Wine prefix, an unpacked package).
struct StandIn {
    std::string binary;
    std::vector<std::string> environment;
    std::shared_ptr<void> keep;
};

// A platform, one row: its name in the tests' names, its display server, what
// runs on it, how it is launched and how long its exit may take. A row names
// what differs from the defaults:
//   Platform("wine").on(displayServerNamed("wayland").start).running(underAPrefix).launchedBy(underWine())
struct Platform {
    explicit Platform(std::string name) : name(std::move(name)) {}

    Platform& on(std::function<std::unique_ptr<DisplayServer>()> start)
    {
        server = std::move(start);
        return *this;
    }
    Platform& running(std::function<StandIn(const std::string& display)> make)
    {
        standIn = std::move(make);
        return *this;
    }
    Platform& launchedBy(Launcher how)
    {
        launcher = std::move(how);
        return *this;
    }
    Platform& exitingWithin(milliseconds limit)
    {
        exitLimit = limit;
        return *this;
    }
    // The process started is a launcher that starts the program (Wine's).
    Platform& startedThroughALauncher()
    {
        startsTheProgram = false;
        return *this;
    }

    std::string name;
    std::function<std::unique_ptr<DisplayServer>()> server = start<Xvfb>;
    std::function<StandIn(const std::string& display)> standIn;  // empty: the built program
    Launcher launcher;
    milliseconds exitLimit = menu::exitLimit;  // from WM_DELETE_WINDOW to the end of the process
    // Whether the process started is the program itself, whose CPU time is read.
    bool startsTheProgram = true;
};

// A failing case names its platform, not the row's bytes.
inline void PrintTo(const Platform& platform, std::ostream* out)
{
    *out << platform.name;
}

// Every platform's rows, in the order their files added them.
inline std::vector<Platform>& platforms()
{
    static std::vector<Platform> all;
    return all;
}

// Adds a platform file's rows, at its static initialisation.
inline bool addPlatforms(const std::vector<Platform>& rows)
{
    platforms().insert(platforms().end(), rows.begin(), rows.end());
    return true;
}

class OnPlatform : public Menu, public ::testing::WithParamInterface<Platform> {
protected:
    void SetUp() override
    {
        server = GetParam().server();
        launcher = GetParam().launcher;
        if (GetParam().standIn) {
            standIn = GetParam().standIn(display());
            binary = standIn.binary;
            environment = standIn.environment;
        }
    }

    void TearDown() override
    {
        Menu::TearDown();
        standIn.keep.reset();
    }

    StandIn standIn;
};

}  // namespace menu
