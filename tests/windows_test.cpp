// The Windows build as a player gets it: game-menu.exe taken out of the zip
// that script/windows makes, its imports read, and the program run under Wine
// in a private X server and a Wine prefix of its own, looked at and closed the
// way the end-to-end tests do it on Linux, against the same expected frames.
#include "menu_fixture.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

using namespace menu;
namespace fs = std::filesystem;

fs::path unpackedProgram()
{
    const auto found =
        std::find_if(fs::recursive_directory_iterator(WINDOWS_PACKAGE_DIR), fs::recursive_directory_iterator(),
                     [](const fs::directory_entry& e) { return e.path().filename() == "game-menu.exe"; });
    if (found == fs::recursive_directory_iterator()) {
        throw std::runtime_error("no game-menu.exe in " WINDOWS_PACKAGE_DIR);
    }
    return found->path();
}

TEST(WindowsPackage, HoldsTheProgramItsReadmeAndLicence)
{
    const fs::path folder = unpackedProgram().parent_path();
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
    Process objdump({OBJDUMP, "-p", unpackedProgram().string()}, {});
    const auto status = objdump.waitExit(milliseconds(20000));
    ASSERT_TRUE(status && describeStatus(*status) == "exit 0") << "objdump " << objdump.describe();

    std::istringstream lines(objdump.stdoutText());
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

class Windows : public Menu {
protected:
    // Starts the .exe under Wine: a private X server, then a new Wine prefix
    // under the build folder (its first start is part of the test), then the
    // program, whose first frame must be the menu as on Linux.
    void startUnderWine()
    {
        prefix = fs::path(WINE_PREFIXES_DIR) / (testName() + "-" + std::to_string(getpid()));
        fs::remove_all(prefix);
        fs::create_directories(prefix.parent_path());
        // Quiet, and without the Mono, Gecko and menu-builder helpers a new prefix would set up.
        environment = {"WINEPREFIX=" + prefix.string(), "WINEDEBUG=-all",
                       "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d"};
        xvfb = std::make_unique<Xvfb>();
        std::vector<std::string> bootEnvironment = environment;
        bootEnvironment.push_back("DISPLAY=" + xvfb->display());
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
        std::string windowsPath = "Z:" + unpackedProgram().string();
        std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
        binary = windowsPath;
        startDeadline = milliseconds(30000);
        exitDeadline = milliseconds(10000);  // see the closing test
        start();
    }

    void TearDown() override
    {
        Menu::TearDown();
        if (prefix.empty()) {
            return;
        }
        // The prefix can go once its wineserver, and with it every Wine process, has ended.
        for (const char* how : {"--kill", "--wait"}) {
            Process server({WINESERVER, how}, {"WINEPREFIX=" + prefix.string()});
            EXPECT_TRUE(server.waitExit(milliseconds(20000))) << "wineserver " << how << " did not return";
        }
        fs::remove_all(prefix);
    }

    fs::path prefix;
};

TEST_F(Windows, OpensA640x480WindowTitledGameMenuShowingTheMenu)
{
    startUnderWine();
    const XWindowAttributes a = desktop->attributes(window);
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);
    expectFrame(expectedMenu(640, 480, at640x480, glyphs), first, "wine-first-frame");
}

TEST_F(Windows, ResizedTo1280x960StretchesTheLayoutWhileGlyphsKeepTheirSize)
{
    startUnderWine();
    const Image doubled = resizeTo(1280, 960, at1280x960);
    expectFrame(doubled, redraw(doubled), "wine-redrawn-at-1280x960");
}

TEST_F(Windows, ClosingTheWindowEndsTheProcessWithStatus0)
{
    startUnderWine();
    const milliseconds took = closeAndExpectCleanExit();
    // Measured: about 2 s. As the window goes, Wine's X11 driver waits up to
    // 2 s for a window manager to mark it withdrawn (WM_STATE), and this
    // desktop has none.
    EXPECT_LT(took, milliseconds(5000)) << "ms from WM_DELETE_WINDOW to exit under Wine: " << took.count();
}

}  // namespace
