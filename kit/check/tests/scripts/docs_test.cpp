// The docs' shell examples, run as written in a clone of the work tree: the
// README's script/run, whose screenshot must be the README's, its build by
// hand, which must open the menu, its one-test command and docs/testing.md's
// runs on another display server. A failure names the doc and the example's
// line.
#include "menu_fixture.h"
#include "run_to_end.h"
#include "tests_settings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

using namespace menu;

// A ```sh block of a doc: the first after the line that starts with a
// heading's text, or the doc's first; its commands, and the line of each.
struct Example {
    std::string doc;
    std::vector<std::pair<int, std::string>> commands;
};

Example shellExample(const std::string& doc, const std::string& heading = "")
{
    std::ifstream in(std::string(SOURCE_DIR) + "/" + doc);
    Example example{doc, {}};
    bool under = heading.empty();
    bool inside = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (inside && line == "```") {
            return example;
        }
        if (inside) {
            example.commands.emplace_back(number, line);
        } else if (!heading.empty() && line.rfind(heading, 0) == 0) {
            under = true;
        } else if (under && line == "```sh") {
            inside = true;
        }
    }
    throw std::runtime_error(doc + ": no ```sh block" + (heading.empty() ? "" : " after the line with " + heading));
}

// What the doc's commands run with: this PATH, and builds on every core.
std::vector<std::string> shellEnvironment()
{
    std::vector<std::string> env = {"CMAKE_BUILD_PARALLEL_LEVEL=" +
                                    std::to_string(std::max(1U, std::thread::hardware_concurrency()))};
    if (const char* path = std::getenv("PATH")) {
        env.push_back(std::string("PATH=") + path);
    }
    return env;
}

// A fresh clone of the work tree as it stands, uncommitted changes included.
std::string cloneOfTheTree(const std::string& name)
{
    std::string clone = std::string(DOCS_WORK) + "/" + name;
    runToEnd({"/bin/bash", "-c",
              R"(rm -rf "$2" && source "$1/kit/check/tests/scripts/clone.sh" && clone_work_tree "$1" "$2")", "clone",
              SOURCE_DIR, clone},
             shellEnvironment());
    return clone;
}

// Runs one command of the example in the clone, as a shell would; what it printed.
std::string runCommand(const Example& example, size_t i, const std::string& clone,
                       milliseconds timeout = milliseconds(300000))
{
    const auto& [line, command] = example.commands.at(i);
    const ::testing::ScopedTrace trace(example.doc.c_str(), line, command);
    return runToEnd({"/bin/sh", "-c", R"(cd "$1" && eval "$2")", "sh", clone, command}, shellEnvironment(), timeout);
}

// "Two commands": script/run without a display saves the screenshot the
// README shows, docs/screenshot.png, pixel for pixel.
TEST(TwoCommands, ScriptRunWithoutADisplaySavesTheReadmesScreenshot)
{
    const Example example = shellExample("README.md", "## Two commands");
    const auto run = std::find_if(example.commands.begin(), example.commands.end(),
                                  [](const auto& c) { return c.second.rfind("script/run", 0) == 0; });
    ASSERT_NE(run, example.commands.end()) << "README.md's \"## Two commands\" names no script/run";
    const std::string clone = cloneOfTheTree("two-commands");
    const std::string said = runCommand(example, static_cast<size_t>(run - example.commands.begin()), clone);
    ASSERT_FALSE(HasFailure());
    const ::testing::ScopedTrace trace(example.doc.c_str(), run->first, run->second);
    const auto differs = compareFrames(readPng(std::string(SOURCE_DIR) + "/docs/screenshot.png"),
                                       readPng(clone + "/build/screenshot.png"), "screenshot");
    const Example afresh = shellExample("docs/changing.md", "The README's screenshot");
    EXPECT_FALSE(differs) << "docs/screenshot.png is not what script/run shows now (expected the doc's, seen the "
                             "program's): "
                          << *differs << "\nscript/run said:\n"
                          << said << "\nmake it afresh as " << afresh.doc << ":" << afresh.commands.front().first
                          << " says: " << afresh.commands.front().second;
}

// docs/changing.md's command that makes the README's screenshot afresh,
// run as written: the screenshot is then what script/run shows.
TEST(TwoCommands, TheReadmesScreenshotIsMadeAfreshAsTheDocSays)
{
    const Example example = shellExample("docs/changing.md", "The README's screenshot");
    const std::string clone = cloneOfTheTree("screenshot-afresh");
    std::filesystem::remove(clone + "/docs/screenshot.png");
    for (size_t i = 0; i < example.commands.size(); ++i) {
        const ::testing::ScopedTrace trace(example.doc.c_str(), example.commands[i].first, example.commands[i].second);
        runCommand(example, i, clone);
    }
    ASSERT_FALSE(HasFailure());
    const auto differs = compareFrames(readPng(clone + "/build/screenshot.png"),
                                       readPng(clone + "/docs/screenshot.png"), "screenshot-afresh");
    EXPECT_FALSE(differs) << "after " << example.doc
                          << "'s command, docs/screenshot.png is not what script/run showed: " << *differs;
}

// "Building by hand": its commands but the last build the program, and the
// last opens the menu on the display, which ends as the window is closed.
class BuildingByHand : public Menu {};

TEST_F(BuildingByHand, BuildsTheProgramAndItsLastCommandOpensTheMenu)
{
    const Example example = shellExample("README.md", "## Building by hand");
    ASSERT_GE(example.commands.size(), 2U) << "README.md's \"## Building by hand\" block holds no build and run";
    const std::string clone = cloneOfTheTree("building-by-hand");
    for (size_t i = 0; i + 1 < example.commands.size(); ++i) {
        runCommand(example, i, clone);
        ASSERT_FALSE(HasFailure());
    }
    const auto& [line, command] = example.commands.back();
    const ::testing::ScopedTrace trace(example.doc.c_str(), line, command);
    launcher.command = {"/bin/sh", "-c", R"(cd "$1" && eval "exec $2")", "sh", clone};
    binary = command;
    environment = shellEnvironment();
    start();
    expectTheMenuAt640x480("the menu that README.md's build by hand opens");
}

// The README's one test and docs/testing.md's runs of a part of the suite on
// another display server, in a clone whose build/ is configured as
// script/build default configures it, with the harness's own tests built
// (the README's command builds its target itself): each passes what it runs.
TEST(PartsOfTheSuite, RunAsTheDocsSayAndPass)
{
    const std::string clone = cloneOfTheTree("parts-of-the-suite");
    runToEnd(
        {"/bin/sh", "-c",
         R"(cd "$1" && cmake --preset default -DCMAKE_BUILD_TYPE=Debug && cmake --build build --target harness-test)",
         "sh", clone},
        shellEnvironment(), milliseconds(300000));
    ASSERT_FALSE(HasFailure());
    for (const Example& example : {shellExample("README.md", "**One test**"), shellExample("docs/testing.md")}) {
        for (size_t i = 0; i < example.commands.size(); ++i) {
            const std::string said = runCommand(example, i, clone);
            const bool ranAndPassed =
                (said.find("[  PASSED  ]") != std::string::npos && said.find(" 0 tests") == std::string::npos) ||
                said.find("100% tests passed") != std::string::npos;
            EXPECT_TRUE(ranAndPassed) << example.doc << ":" << example.commands[i].first << ": "
                                      << example.commands[i].second << " passed nothing; the end of what it said:\n"
                                      << said.substr(said.size() > 4000 ? said.size() - 4000 : 0);
        }
    }
}

}  // namespace
