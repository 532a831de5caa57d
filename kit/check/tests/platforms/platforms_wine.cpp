// Windows, for players on it: the program of the zip script/windows makes,
// its imports, PE header and resources read, and the program run under Wine
// in a private Xvfb and a Wine prefix of its own, and on the Wayland desktop,
// whose window manager Wine works with. Rows and tests of a build told where
// the zip is (GAME_WINDOWS_ZIP; script/test does); in another build the
// rows are absent and the tests skipped, saying why.
#include "platforms.h"
#include "windows_files.h"
#include "wine_prefix.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

namespace {

using namespace menu;
namespace fs = std::filesystem;

const bool zipBuilt = !std::string(WINDOWS_PACKAGE_DIR).empty();

// A new Wine prefix on the test's X server; the program of the zip started
// with DISPLAY cleared.
StandIn underAPrefix(const std::string& display)
{
    auto prefix = std::make_shared<WinePrefix>(display);
    return {WinePrefix::windowsPath(unpackedProgram()), prefix->environment(), prefix};
}

// Measured: about 2 s to exit on Xvfb. As the window goes, Wine's X11 driver
// waits up to 2 s for a window manager to mark it withdrawn (WM_STATE), and
// Xvfb has none.
const bool wine = zipBuilt && addPlatforms({
                                  Platform("wine")
                                      .running(underAPrefix)
                                      .launchedBy(underWine())
                                      .exitingWithin(milliseconds(5000))
                                      .startedThroughALauncher(),
                                  Platform("wine_on_wayland")
                                      .on(displayServerNamed("wayland").start)
                                      .running(underAPrefix)
                                      .launchedBy(underWine())
                                      .startedThroughALauncher(),
                              });

class WindowsPackage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!zipBuilt) {
            GTEST_SKIP() << "no Windows zip in this build: configure with GAME_WINDOWS_ZIP (script/test does)";
        }
    }
};

// A prefix Wine cannot make ends the test at once, naming the prefix, what
// the first start's install left and what wineboot said, before any program
// runs. Under load wineboot --init once ended with exit 53, "could not load
// kernel32.dll, status c0000135": what it says when that install did not
// run (rundll32.exe disabled) or kernel32.dll cannot load (disabled).
TEST_F(WindowsPackage, APrefixThatCannotBeMadeEndsTheTestAtOnceSayingSo)
{
    for (const std::string disabled : {"rundll32.exe", "kernel32"}) {
        SCOPED_TRACE(disabled + " disabled");
        Xvfb server;
        const auto started = Clock::now();
        try {
            const WinePrefix prefix(server.display(), disabled);
            ADD_FAILURE() << "a prefix was made";
        } catch (const std::runtime_error& e) {
            const std::string said = e.what();
            for (const char* part :
                 {"could not be made, so the program never ran: the install put 0 files in ",
                  "drive_c/windows/system32, kernel32.dll not among them", "wineboot --init ended with exit 53",
                  "could not load kernel32.dll, status c0000135"}) {
                EXPECT_NE(said.find(part), std::string::npos) << "no \"" << part << "\" in: " << said;
            }
        }
        EXPECT_LT(std::chrono::duration_cast<milliseconds>(Clock::now() - started).count(), 20000) << "not at once";
    }
}

TEST_F(WindowsPackage, HoldsTheProgramItsReadmeAndLicence)
{
    const fs::path folder = unpackedProgram().parent_path();
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(WINDOWS_PACKAGE_DIR)) {
        if (e.is_regular_file()) {
            names.insert(fs::relative(e.path(), folder).string());
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{project::name + ".exe", "README.txt", "LICENSE.txt"}));
}

TEST_F(WindowsPackage, ReadmeIsAPlayersNamingTheProgramsVersion)
{
    expectAPlayersReadme(unpackedProgram().parent_path());
}

TEST_F(WindowsPackage, ImportsOnlyDllsThatEveryWindowsHas)
{
    const std::set<std::string> everyWindows = {"kernel32.dll", "user32.dll", "gdi32.dll",    "advapi32.dll",
                                                "msvcrt.dll",   "winmm.dll",  "opengl32.dll", "glu32.dll"};
    std::istringstream lines(runToEnd({OBJDUMP, "-p", unpackedProgram().string()}));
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

TEST_F(WindowsPackage, ProgramIsAConsoleProgram)
{
    // The toolkit reports fatal errors on stderr, which a GUI program would not have.
    const std::string exe = readFile(unpackedProgram());
    const std::uint32_t pe = littleEndian(exe, 0x3c, 4);
    ASSERT_EQ(exe.substr(pe, 4), std::string("PE\0\0", 4)) << "no PE header";
    const size_t optionalHeader = pe + 24;
    EXPECT_EQ(littleEndian(exe, optionalHeader, 2), 0x20bU) << "not a 64-bit (PE32+) program";
    const std::uint32_t subsystem = littleEndian(exe, optionalHeader + 68, 2);
    EXPECT_EQ(subsystem, 3U) << "subsystem " << subsystem << ", not the console (3, IMAGE_SUBSYSTEM_WINDOWS_CUI)";
}

TEST_F(WindowsPackage, ProgramCarriesItsIconVersionAndManifest)
{
    std::set<std::string> listed;
    std::istringstream lines(runToEnd({WRESTOOL, "--list", unpackedProgram().string()}));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("type=group_icon") != std::string::npos || line.find("type=version") != std::string::npos ||
            line.find("--type=24 ") == 0) {
            listed.insert(line.substr(0, line.find(" --language")));
        }
    }
    // The icon under the name freeglut's Windows code loads for its windows.
    ASSERT_EQ(listed,
              (std::set<std::string>{"--type=14 --name='GLUT_ICON'", "--type=16 --name=1", "--type=24 --name=1"}));

    // The icon's images: the sizes Windows shows, from the title bar's to Explorer's largest.
    const std::string group = resource(unpackedProgram(), "14", "GLUT_ICON");
    std::set<unsigned> sizes;
    for (size_t i = 0; i < littleEndian(group, 4, 2); ++i) {
        const unsigned width = littleEndian(group, 6 + 14 * i, 1);
        EXPECT_EQ(littleEndian(group, 6 + 14 * i + 1, 1), width) << "a non-square image";
        sizes.insert(width == 0 ? 256 : width);
    }
    for (const unsigned size : {16, 24, 32, 48, 256}) {
        EXPECT_EQ(sizes.count(size), 1U) << "no " << size << "x" << size << " image in the icon";
    }

    // Version information: the fixed numbers and the strings Explorer shows.
    const std::string version = resource(unpackedProgram(), "16", "1");
    const size_t fixed = version.find("\xbd\x04\xef\xfe");
    ASSERT_NE(fixed, std::string::npos) << "no VS_FIXEDFILEINFO";
    // FILEVERSION major,minor,patch,0 as two numbers of two 16-bit halves.
    EXPECT_EQ(littleEndian(version, fixed + 8, 4),
              (static_cast<std::uint32_t>(project::versionMajor) << 16) + project::versionMinor);
    EXPECT_EQ(littleEndian(version, fixed + 12, 4), static_cast<std::uint32_t>(project::versionPatch) << 16);
    const std::vector<std::pair<std::string, std::string>> strings = {{"ProductName", project::title},
                                                                      {"FileDescription", project::title},
                                                                      {"CompanyName", project::publisher},
                                                                      {"InternalName", project::name},
                                                                      {"OriginalFilename", project::name + ".exe"},
                                                                      {"FileVersion", project::version},
                                                                      {"ProductVersion", project::version}};
    for (const auto& [key, value] : strings) {
        EXPECT_EQ(versionString(version, key), value) << key;
    }
    expectEveryCopyrightIn("LegalCopyright", versionString(version, "LegalCopyright"));

    // The manifest: run as the user who starts it, on every Windows from 7 on,
    // and no DPI awareness, so that Windows scales the window with the desktop.
    const std::string manifest = resource(unpackedProgram(), "24", "1");
    EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="asInvoker")"), std::string::npos) << manifest;
    const std::vector<std::pair<std::string, std::string>> supportedOS = {
        {"Windows 7", "35138b9a-5d96-4fbd-8e2d-a2440225f93a"},
        {"Windows 8", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38"},
        {"Windows 8.1", "1f676c76-80e1-4239-95bb-83d0f6d0da78"},
        {"Windows 10 and 11", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}};
    for (const auto& [windows, id] : supportedOS) {
        EXPECT_NE(manifest.find("<supportedOS Id=\"{" + id + "}\"/>"), std::string::npos)
            << "no supportedOS of " << windows << " in\n"
            << manifest;
    }
    EXPECT_EQ(manifest.find("dpiAware"), std::string::npos) << manifest;
}
}  // namespace
