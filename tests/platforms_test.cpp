// The menu on the display servers and systems players have, each a row of
// one table, checked against the same expected frames and closed the same way:
// - Xvfb, the X server of the other suites;
// - a Wayland desktop, as GNOME and KDE run X programs: weston, headless, with
//   its own window manager framing the window, serving the built program
//   through Xwayland (rootless, so frames are read from the window);
// - a VNC remote desktop's X server, Xtigervnc;
// - Windows: the program of the zip script/windows makes, its imports,
//   PE header and resources read, and the program run under Wine in a private
//   Xvfb and a Wine prefix of its own (when the build is told where the zip is);
// - arm64 (Raspberry Pi OS, Debian arm64): the program of the package
//   script/arm64 makes, run under qemu's emulation in a private Xvfb (when the
//   build is told where the package is).
#include "menu_fixture.h"

#include <X11/extensions/Xrandr.h>

#ifdef WINDOWS_PACKAGE_DIR
#include "wine.h"
#endif
#ifdef ARM64_DEB
#include "arm64.h"

#include <unistd.h>
#endif

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

namespace {

using namespace menu;
#if defined(WINDOWS_PACKAGE_DIR) || defined(ARM64_DEB)
namespace fs = std::filesystem;  // the Windows and arm64 tests' alone
#endif

class OnPlatform;

// A display server, one row: how to start it, what to run on it, how long to wait.
// The members are read through GoogleTest's GetParam, which cppcheck does not follow.
struct Platform {
    // cppcheck-suppress unusedStructMember
    const char* name;
    // cppcheck-suppress unusedStructMember
    std::unique_ptr<DisplayServer> (*server)();
    // cppcheck-suppress unusedStructMember
    void (OnPlatform::*prepare)();  // what runs in place of the built program, or nothing
    // cppcheck-suppress unusedStructMember
    Launcher launcher;  // how the program is started there, with the waits it needs
    // cppcheck-suppress unusedStructMember
    milliseconds exitLimit;  // from WM_DELETE_WINDOW to the end of the process
    // Whether the process started is the program itself, whose CPU time is
    // read; under Wine it is the launcher that starts the program.
    // cppcheck-suppress unusedStructMember
    bool startsTheProgram;
    // The X server the row runs on, as xServerOf tells it.
    // cppcheck-suppress unusedStructMember
    const char* xServer;
};

// A failing case names its platform, not the row's bytes.
void PrintTo(const Platform& platform, std::ostream* out)
{
    *out << platform.name;
}

// Which X server this is, by what only it shows: Xwayland names its outputs
// XWAYLAND0 and on, Xtigervnc VNC-0 and on beside its VNC-EXTENSION, and
// Xvfb has the one output "screen".
std::string xServerOf(Display* dpy)
{
    std::vector<std::string> outputs;
    if (XRRScreenResources* r = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy))) {
        for (int i = 0; i < r->noutput; ++i) {
            XRROutputInfo* o = XRRGetOutputInfo(dpy, r, r->outputs[i]);
            outputs.emplace_back(o->name, static_cast<size_t>(o->nameLen));
            XRRFreeOutputInfo(o);
        }
        XRRFreeScreenResources(r);
    }
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    const bool vnc = XQueryExtension(dpy, "VNC-EXTENSION", &opcode, &firstEvent, &firstError) != 0;
    const std::string vendor = ServerVendor(dpy);
    const auto allNamed = [&](const std::string& prefix) {
        return !outputs.empty() && std::all_of(outputs.begin(), outputs.end(),
                                               [&](const std::string& o) { return o.rfind(prefix, 0) == 0; });
    };
    if (!vnc && allNamed("XWAYLAND")) {
        return "Xwayland";
    }
    if (vnc && allNamed("VNC-")) {
        return "Xtigervnc";
    }
    if (!vnc && outputs == std::vector<std::string>{"screen"} && vendor == "The X.Org Foundation") {
        return "Xvfb";
    }
    std::string seen = "an X server of " + vendor + (vnc ? ", with VNC-EXTENSION," : "") + " with the outputs";
    for (const std::string& o : outputs) {
        seen += " " + o;
    }
    return seen;
}

template <typename Server> std::unique_ptr<DisplayServer> start()
{
    return std::make_unique<Server>();
}

class OnPlatform : public Menu, public ::testing::WithParamInterface<Platform> {
protected:
    void SetUp() override
    {
        server = GetParam().server();
        launcher = GetParam().launcher;
        if (GetParam().prepare != nullptr) {
            (this->*GetParam().prepare)();
        }
    }

#if defined(WINDOWS_PACKAGE_DIR) || defined(ARM64_DEB)
    void TearDown() override
    {
        Menu::TearDown();
#ifdef WINDOWS_PACKAGE_DIR
        winePrefix.reset();
#endif
#ifdef ARM64_DEB
        if (!unpacked.empty()) {
            fs::remove_all(unpacked);
        }
#endif
    }

public:
#endif
#ifdef WINDOWS_PACKAGE_DIR
    // A new Wine prefix on the test's X server; the program of the zip
    // started with DISPLAY cleared.
    void underWine()
    {
        winePrefix = std::make_unique<WinePrefix>(display());
        environment = winePrefix->environment();
        binary = WinePrefix::windowsPath(unpackedProgram());
    }
#endif

#ifdef ARM64_DEB
    // A private X server; the arm64 program of script/arm64's package,
    // unpacked, run under qemu.
    void underQemu()
    {
        unpacked = fs::temp_directory_path() / (project::name + "-arm64-" + std::to_string(getpid()));
        fs::remove_all(unpacked);
        fs::create_directories(unpacked);
        runToEnd({DPKG_DEB, "-x", ARM64_DEB, unpacked.string()});
        binary = (unpacked / "usr" / PACKAGE_PROGRAM).string();
    }
#endif

#if defined(WINDOWS_PACKAGE_DIR) || defined(ARM64_DEB)
private:
#endif
#ifdef WINDOWS_PACKAGE_DIR
    std::unique_ptr<WinePrefix> winePrefix;
#endif
#ifdef ARM64_DEB
    fs::path unpacked;  // the arm64 package's files
#endif
};

// A row passes only on the server it names.
TEST_P(OnPlatform, RunsOnTheXServerItsRowNames)
{
    desktop = std::make_unique<Desktop>(display());
    EXPECT_EQ(xServerOf(desktop->display()), GetParam().xServer);
}

TEST_P(OnPlatform, OpensA640x480WindowTitledGameMenuShowingTheMenu)
{
    start();
    EXPECT_EQ(desktop->waitForWindows(title).size(), 1U);
    expectTheMenuAt640x480(std::string(GetParam().name) + "-first-frame");
}

TEST_P(OnPlatform, ResizedTo1280x960StretchesTheLayoutWhileGlyphsKeepTheirSize)
{
    start();
    const Image doubled = resizeTo(1280, 960);
    expectScreenFrame(mainMenu, doubled, redraw(doubled), glyphs,
                      std::string(GetParam().name) + "-redrawn-at-1280x960");
}

TEST_P(OnPlatform, DrawsNothingAndUsesNoCpuWhileNothingHappens)
{
    start();
    ASSERT_TRUE(desktop->waitForNoFrame(milliseconds(250), launcher.frameTimeout)) << "still drawing after start-up";
    const long before = program->cpuTicks();
    EXPECT_FALSE(desktop->waitForFrame(milliseconds(1000))) << "drew a frame nobody asked for";
    if (GetParam().startsTheProgram) {
        EXPECT_LE(program->cpuTicks() - before, 1) << "CPU clock ticks used over 1 s of quiet";
    }
}

TEST_P(OnPlatform, ClosingTheWindowEndsTheProcessWithStatus0)
{
    start();
    const milliseconds took = closeAndExpectCleanExit();
    EXPECT_LT(took.count(), GetParam().exitLimit.count()) << "ms from WM_DELETE_WINDOW to exit; " << floorsClose();
}

std::vector<Platform> platforms()
{
    // Xwayland starts with the first X connection, the font reference's.
    const milliseconds xwaylandStart(20000);
    std::vector<Platform> all = {{"xvfb", start<Xvfb>, nullptr, {}, exitLimit, true, "Xvfb"},
                                 {"wayland", start<Weston>, nullptr, {{}, xwaylandStart}, exitLimit, true, "Xwayland"},
                                 {"vnc", start<Xtigervnc>, nullptr, {}, exitLimit, true, "Xtigervnc"}};
#ifdef WINDOWS_PACKAGE_DIR
    // Measured: about 2 s. As the window goes, Wine's X11 driver waits up to
    // 2 s for a window manager to mark it withdrawn (WM_STATE), and Xvfb has none.
    all.push_back({"wine", start<Xvfb>, &OnPlatform::underWine, wine, milliseconds(5000), false, "Xvfb"});
    // Wine on the Wayland desktop, whose window manager Wine works with.
    all.push_back({"wine_on_wayland", start<Weston>, &OnPlatform::underWine, wine, exitLimit, false, "Xwayland"});
#endif
#ifdef ARM64_DEB
    all.push_back({"arm64", start<Xvfb>, &OnPlatform::underQemu, arm64::qemu, exitLimit, true, "Xvfb"});
#endif
    return all;
}

INSTANTIATE_TEST_SUITE_P(Platforms, OnPlatform, ::testing::ValuesIn(platforms()),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef WINDOWS_PACKAGE_DIR
TEST(WindowsPackage, HoldsTheProgramItsReadmeAndLicence)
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

TEST(WindowsPackage, ReadmeIsAPlayersNamingTheProgramsVersion)
{
    expectAPlayersReadme(unpackedProgram().parent_path());
}

TEST(WindowsPackage, ImportsOnlyDllsThatEveryWindowsHas)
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

TEST(WindowsPackage, ProgramIsAConsoleProgram)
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

TEST(WindowsPackage, ProgramCarriesItsIconVersionAndManifest)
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
                                                                      {"ProductVersion", project::version},
                                                                      {"LegalCopyright", GAME_MENU_COPYRIGHT}};
    for (const auto& [key, value] : strings) {
        EXPECT_EQ(versionString(version, key), value) << key;
    }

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
#endif

}  // namespace
