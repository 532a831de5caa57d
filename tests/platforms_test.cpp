// The menu on the other desktops players have, checked against the same
// expected frames as on Xvfb and closed the same way:
// - a Wayland desktop, as GNOME and KDE run X programs: weston, headless, with
//   its own window manager framing the window, serving the built program
//   through Xwayland (rootless, so frames are read from the window);
// - Windows: the game-menu.exe of the zip script/windows makes, its imports
//   read, and the program run under Wine in a private Xvfb and a Wine prefix
//   of its own (when the build is told where the zip is).
#include "menu_fixture.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

using namespace menu;
#ifdef WINDOWS_PACKAGE_DIR
namespace fs = std::filesystem;  // the Windows tests' alone
#endif

class OnPlatform;

// The members are read through GoogleTest's GetParam, which cppcheck does not follow.
struct Platform {
    // cppcheck-suppress unusedStructMember
    const char* name;
    // cppcheck-suppress unusedStructMember
    void (OnPlatform::*prepare)();
    milliseconds exitLimit;  // from WM_DELETE_WINDOW to the end of the process
};

class OnPlatform : public Menu, public ::testing::WithParamInterface<Platform> {
protected:
    void SetUp() override { (this->*GetParam().prepare)(); }

    void TearDown() override
    {
        Menu::TearDown();
#ifdef WINDOWS_PACKAGE_DIR
        if (!winePrefix.empty()) {
            // The prefix can go once its wineserver, and with it every Wine process, has ended.
            for (const char* how : {"--kill", "--wait"}) {
                Process server({WINESERVER, how}, {"WINEPREFIX=" + winePrefix.string()});
                EXPECT_TRUE(server.waitExit(milliseconds(20000))) << "wineserver " << how << " did not return";
            }
            fs::remove_all(winePrefix);
        }
#endif
    }

public:
    void onWayland()
    {
        weston = std::make_unique<Weston>();
        // Xwayland starts with the first X connection, the font reference's.
        startTimeout = milliseconds(20000);
    }

#ifdef WINDOWS_PACKAGE_DIR
    // A private X server, then a new Wine prefix under the build folder, made
    // here, so that Wine's first start is part of the test.
    void underWine()
    {
        winePrefix = fs::path(WINE_PREFIXES_DIR) / (testName() + "-" + std::to_string(getpid()));
        fs::remove_all(winePrefix);
        fs::create_directories(winePrefix.parent_path());
        // Quiet, and without the Mono, Gecko and menu-builder helpers a new prefix would set up.
        environment = {"WINEPREFIX=" + winePrefix.string(), "WINEDEBUG=-all",
                       "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d"};
        std::vector<std::string> bootEnvironment = environment;
        bootEnvironment.push_back("DISPLAY=" + display());
        Process boot({WINE, "wineboot", "--init"}, bootEnvironment);
        const auto status = boot.waitExit(milliseconds(60000));
        ASSERT_TRUE(status && describeStatus(*status) == "exit 0")
            << "making the Wine prefix: wineboot " << boot.describe();

        // Wine hands its Linux environment to Windows programs, and freeglut
        // on Windows takes DISPLAY for a display device name, which fails
        // ("CreateDC failed"). On Windows DISPLAY is unset, so cmd clears it
        // from the program's Windows environment; Wine's X11 driver keeps the
        // display it was started on.
        wrapper = {WINE, "cmd", "/c", "set", "DISPLAY=&&"};
        binary = "Z:" + unpackedProgram().string();
        std::replace(binary.begin(), binary.end(), '/', '\\');
        startTimeout = milliseconds(30000);
        exitTimeout = milliseconds(10000);
    }

    // Wine on the Wayland desktop, whose window manager Wine works with.
    void underWineOnWayland()
    {
        onWayland();
        underWine();
    }

    static fs::path unpackedProgram()
    {
        const auto found =
            std::find_if(fs::recursive_directory_iterator(WINDOWS_PACKAGE_DIR), fs::recursive_directory_iterator(),
                         [](const fs::directory_entry& e) { return e.path().filename() == "game-menu.exe"; });
        if (found == fs::recursive_directory_iterator()) {
            throw std::runtime_error("no game-menu.exe in " WINDOWS_PACKAGE_DIR);
        }
        return found->path();
    }

private:
    fs::path winePrefix;
#endif
};

TEST_P(OnPlatform, OpensA640x480WindowTitledGameMenuShowingTheMenu)
{
    start();
    EXPECT_EQ(desktop->waitForWindows("Game Menu").size(), 1U);
    expectTheMenuAt640x480(std::string(GetParam().name) + "-first-frame");
}

TEST_P(OnPlatform, ResizedTo1280x960StretchesTheLayoutWhileGlyphsKeepTheirSize)
{
    start();
    const Image doubled = resizeTo(1280, 960, at1280x960);
    expectFrame(doubled, redraw(doubled), std::string(GetParam().name) + "-redrawn-at-1280x960");
}

TEST_P(OnPlatform, ClosingTheWindowEndsTheProcessWithStatus0)
{
    start();
    const milliseconds took = closeAndExpectCleanExit();
    EXPECT_LT(took, GetParam().exitLimit) << "ms from WM_DELETE_WINDOW to exit: " << took.count();
}

std::vector<Platform> platforms()
{
    std::vector<Platform> all = {{"wayland", &OnPlatform::onWayland, exitLimit}};
#ifdef WINDOWS_PACKAGE_DIR
    // Measured: about 2 s. As the window goes, Wine's X11 driver waits up to
    // 2 s for a window manager to mark it withdrawn (WM_STATE), and Xvfb has none.
    all.push_back({"wine", &OnPlatform::underWine, milliseconds(5000)});
    all.push_back({"wine_on_wayland", &OnPlatform::underWineOnWayland, exitLimit});
#endif
    return all;
}

INSTANTIATE_TEST_SUITE_P(Platforms, OnPlatform, ::testing::ValuesIn(platforms()),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef WINDOWS_PACKAGE_DIR
TEST(WindowsPackage, HoldsTheProgramItsReadmeAndLicence)
{
    const fs::path folder = OnPlatform::unpackedProgram().parent_path();
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(WINDOWS_PACKAGE_DIR)) {
        if (e.is_regular_file()) {
            names.insert(fs::relative(e.path(), folder).string());
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{"game-menu.exe", "README.md", "LICENSE.txt"}));
}

TEST(WindowsPackage, ImportsOnlyDllsThatEveryWindowsHas)
{
    const std::set<std::string> everyWindows = {"kernel32.dll", "user32.dll", "gdi32.dll",    "advapi32.dll",
                                                "msvcrt.dll",   "winmm.dll",  "opengl32.dll", "glu32.dll"};
    std::istringstream lines(runToEnd({OBJDUMP, "-p", OnPlatform::unpackedProgram().string()}));
    int dlls = 0;
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("DLL Name: ");
        if (at == std::string::npos) {
            continue;
        }
        ++dlls;
        std::string dll = line.substr(at + 10);
        std::transform(dll.begin(), dll.end(), dll.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_EQ(everyWindows.count(dll), 1U) << "imports " << dll << ", which not every Windows has";
    }
    EXPECT_GE(dlls, 3) << "fewer imports than kernel32, user32 and opengl32: is this the program?";
}
#endif

}  // namespace
