// The Windows installer of script/windows as a player runs it, silently (/S),
// under Wine, each test in a new Wine prefix on a private Xvfb: what it puts
// in place, the program started from its Start-menu shortcut, installing
// again and over an older version, and the uninstaller leaving nothing.
#include "menu_fixture.h"
#include "windows_files.h"
#include "wine_prefix.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

using namespace menu;
namespace fs = std::filesystem;

const std::string installFolder = R"(C:\Program Files\)" + project::title;
const std::string startMenuFolder = R"(C:\ProgramData\Microsoft\Windows\Start Menu\Programs\)" + project::title;
const std::string programFile = project::name + ".exe";
const std::string uninstallKey = R"(HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall)";

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// The older installer: the same tree configured with a lower version
// (windows.older_installer_builds).
fs::path olderInstaller()
{
    const auto found =
        std::find_if(fs::directory_iterator(OLDER_PACKAGE_DIR), fs::directory_iterator(), [](const auto& e) {
            return e.path().filename().string().find("-setup.exe") != std::string::npos;
        });
    if (found == fs::directory_iterator()) {
        throw std::runtime_error("no installer in " OLDER_PACKAGE_DIR);
    }
    return found->path();
}

using Values = std::map<std::string, std::string>;

// A 0xAARRGGBB pixel laid over black, as a 0xRRGGBB one.
std::uint32_t overBlack(std::uint32_t argb)
{
    const std::uint32_t alpha = argb >> 24;
    auto channel = [&](int shift) { return ((argb >> shift & 0xffU) * alpha / 255) << shift; };
    return channel(16) | channel(8) | channel(0);
}

// The icon's image of this size, from the .ico the build puts in the .exe:
// a 32-bit bitmap, rows of BGRA from the bottom up after its 40-byte header.
Image iconImage(int size)
{
    const std::string ico = readFile(WINDOWS_ICON);
    auto number = [&](size_t at, int bytes) { return littleEndian(ico, at, bytes); };
    for (size_t entry = 6; entry < 6 + 16 * size_t{number(4, 2)}; entry += 16) {
        if (static_cast<int>(number(entry, 1)) == size && number(number(entry + 12, 4) + 14, 2) == 32) {
            const size_t pixels = number(entry + 12, 4) + 40;
            Image image(size, size);
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    image.at(x, y) = overBlack(number(pixels + 4 * (size_t(size - 1 - y) * size + x), 4));
                }
            }
            return image;
        }
    }
    throw std::runtime_error("no 32-bit " + std::to_string(size) + "-pixel image in " WINDOWS_ICON);
}

// The window's icon of this size, as Wine hands it to the X desktop (_NET_WM_ICON).
Image windowIcon(Display* display, Window window, int size)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, LONG_MAX, False, XA_CARDINAL,
                       &type, &format, &count, &after, &data);
    Image image;
    // Images one after the other: width, height, then width × height ARGB pixels.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    const unsigned long side = size;
    const unsigned long area = side * side;
    for (unsigned long i = 0; format == 32 && i + 2 <= count; i += 2 + items[i] * items[i + 1]) {
        if (items[i] == side && items[i + 1] == side && i + 2 + area <= count) {
            image = Image(size, size);
            std::transform(items + i + 2, items + i + 2 + area, image.pixels.begin(),
                           [](unsigned long argb) { return overBlack(static_cast<std::uint32_t>(argb)); });
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return image;
}

// Registry text as it reads, in UTF-8: a .reg file's or a line of Wine's
// registry files, where a backslash takes the next character as itself
// ("\\", "\"") and Wine writes a letter beyond ASCII "\x" and up to four
// hex digits.
std::string registryText(const std::string& line)
{
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            text += line[i];
        } else if (line[i + 1] != 'x') {
            text += line[++i];
        } else {
            size_t digits = 0;
            while (digits < 4 && i + 2 + digits < line.size() &&
                   std::isxdigit(static_cast<unsigned char>(line[i + 2 + digits])) != 0) {
                ++digits;
            }
            text += digits == 0 ? "\\x" : utf8Of(std::stoul(line.substr(i + 2, digits), nullptr, 16));
            i += 1 + digits;
        }
    }
    return text;
}

class Installer : public Menu {
protected:
    void SetUp() override { prefix = std::make_unique<WinePrefix>(display()); }

    void TearDown() override
    {
        Menu::TearDown();
        prefix.reset();
    }

    void install(const fs::path& installer) const
    {
        prefix->run({WinePrefix::windowsPath(installer), "/S"}, milliseconds(60000));
    }

    // The uninstall entries of the program, by key: the keys below Windows'
    // Uninstall key whose DisplayName is the program's, with their values.
    std::map<std::string, Values> uninstallEntries() const
    {
        // As reg export writes them, in UTF-16 (reg query writes in the
        // console's code page, which has not every letter of a title):
        // "[KEY]", then its values, "NAME"="TEXT" or "NAME"=dword:HEX.
        const std::string exported = R"(C:\users\Public\uninstall.reg)";
        prefix->run({"reg", "export", uninstallKey, exported, "/y"});
        std::map<std::string, Values> keys;
        std::string key;
        std::istringstream lines(utf8OfUtf16(readFile(prefix->onDriveC(exported)), 2));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const auto equals = line.find("\"=");
            if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
                key = line.substr(1, line.size() - 2);
            } else if (line.rfind('"', 0) == 0 && equals != std::string::npos) {
                std::string value = line.substr(equals + 2);
                if (value.rfind("dword:", 0) == 0) {
                    value.erase(0, 6);
                } else if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                    value = registryText(value.substr(1, value.size() - 2));
                }
                keys[key][line.substr(1, equals - 1)] = value;
            }
        }
        std::map<std::string, Values> entries;
        for (const auto& [name, values] : keys) {
            const auto displayName = values.find("DisplayName");
            if (displayName != values.end() && displayName->second == project::title) {
                entries[name] = values;
            }
        }
        return entries;
    }

    // Where a Start-menu shortcut points, as the shortcut reader lnkinfo reads it.
    std::string shortcutTarget(const std::string& shortcut) const
    {
        std::istringstream lines(runToEnd({LNKINFO, (prefix->onDriveC(startMenuFolder) / shortcut).string()}));
        for (std::string line; std::getline(lines, line);) {
            const auto at = line.find("Local path");
            if (at != std::string::npos) {
                return line.substr(line.find(": ", at) + 2);
            }
        }
        return "(no local path in " + shortcut + ")";
    }

    // Everything one installation of this version puts in place, and nothing else.
    void expectInstalled() const
    {
        const fs::path folder = prefix->onDriveC(installFolder);
        ASSERT_TRUE(fs::is_directory(folder)) << "nothing installed in " << installFolder;
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{programFile, "README.txt", "LICENSE.txt", "Uninstall.exe"}));
        EXPECT_TRUE(readFile(folder / programFile) == readFile(unpackedProgram()))
            << "the installed " << programFile << " is not the zip's";
        EXPECT_TRUE(readFile(folder / "README.txt") == readFile(unpackedProgram().parent_path() / "README.txt"))
            << "the installed README.txt is not the zip's";
        expectAPlayersReadme(folder);

        ASSERT_TRUE(fs::is_directory(prefix->onDriveC(startMenuFolder))) << "no Start-menu folder " << startMenuFolder;
        EXPECT_EQ(namesIn(prefix->onDriveC(startMenuFolder)),
                  (std::set<std::string>{project::title + ".lnk", "Uninstall.lnk"}));
        EXPECT_EQ(shortcutTarget(project::title + ".lnk"), installFolder + "\\" + programFile);

        const auto entries = uninstallEntries();
        ASSERT_EQ(entries.size(), 1U) << "not one uninstall entry of " << project::title;
        EXPECT_EQ(entries.begin()->first, uninstallKey + "\\" + project::title);
        const Values& entry = entries.begin()->second;
        const Values expected = {{"DisplayVersion", project::version},
                                 {"Publisher", project::publisher},
                                 {"DisplayIcon", installFolder + "\\" + programFile},
                                 {"UninstallString", '"' + installFolder + R"(\Uninstall.exe")"},
                                 {"URLInfoAbout", project::homepage}};
        for (const auto& [name, value] : expected) {
            const auto found = entry.find(name);
            EXPECT_EQ(found == entry.end() ? "(none)" : found->second, value) << name;
        }
        // The size "Apps & features" shows, in KiB: at least the program's.
        const auto size = entry.find("EstimatedSize");
        ASSERT_NE(size, entry.end()) << "no EstimatedSize in the uninstall entry";
        EXPECT_GE(std::stoul(size->second, nullptr, 16) * 1024, fs::file_size(folder / programFile))
            << "EstimatedSize " << size->second << " KiB";
    }

    std::unique_ptr<WinePrefix> prefix;
};

// The installer's own version information, which its Properties' Details
// tab shows: the program's.
TEST(InstallerFile, CarriesTheVersionInformationOfItsProgram)
{
    const std::string version = resource(INSTALLER, "16", "1");
    const std::vector<std::pair<std::string, std::string>> strings = {{"ProductName", project::title},
                                                                      {"CompanyName", project::publisher},
                                                                      {"FileVersion", project::version},
                                                                      {"ProductVersion", project::version}};
    for (const auto& [key, value] : strings) {
        EXPECT_EQ(versionString(version, key), value) << key;
    }
    expectEveryCopyrightIn("the installer's LegalCopyright", versionString(version, "LegalCopyright"));
}

TEST_F(Installer, SilentInstallPutsTheProgramItsShortcutAndItsUninstallEntryInPlace)
{
    install(INSTALLER);
    expectInstalled();
}

TEST_F(Installer, ProgramStartedFromTheShortcutShowsTheMenuAndItsIconAndExitsWith0)
{
    install(INSTALLER);
    environment = prefix->environment();
    launcher = underWine();
    binary = shortcutTarget(project::title + ".lnk");
    start();
    expectTheMenuAt640x480("installed-first-frame");
    // The window's icon is the program's (GLUT_ICON), not Wine's default, at the sizes of the
    // taskbar and of the title bar.
    for (const int size : {32, 16}) {
        const Image icon = windowIcon(desktop->display(), window, size);
        EXPECT_EQ(icon.width, size) << "the window has no " << size << "-pixel icon";
        if (icon.width == size) {
            expectFrame(iconImage(size), icon, "window-icon-" + std::to_string(size));
        }
    }
    closeAndExpectCleanExit();
}

TEST_F(Installer, InstallingAgainOverItSucceeds)
{
    install(INSTALLER);
    install(INSTALLER);
    expectInstalled();
}

TEST_F(Installer, InstallingOverAnOlderVersionReplacesIt)
{
    install(olderInstaller());
    const auto older = uninstallEntries();
    ASSERT_EQ(older.size(), 1U);
    ASSERT_EQ(older.begin()->second.at("DisplayVersion"), OLDER_VERSION) << "not the older version's installer";
    install(INSTALLER);
    expectInstalled();
}

// What of the program a prefix holds: the files named, and the registry lines
// (as Wine keeps the registry, written out when its wineserver ended) that
// name, the program's name or its title.
std::vector<std::string> traces(const WinePrefix& prefix)
{
    const auto naming = [](const std::string& text) {
        return text.find(project::title) != std::string::npos || text.find(project::name) != std::string::npos;
    };
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(prefix.path() / "drive_c")) {
        if (naming(e.path().filename().string())) {
            found.push_back(e.path().string());
        }
    }
    for (const char* hive : {"system.reg", "user.reg"}) {
        std::istringstream lines(readFile(prefix.path() / hive));
        for (std::string line; std::getline(lines, line);) {
            if (naming(registryText(line))) {
                found.push_back(std::string(hive) + ": " + line);
            }
        }
    }
    return found;
}

TEST_F(Installer, SilentUninstallLeavesNothingOfTheProgram)
{
    install(INSTALLER);
    ASSERT_TRUE(fs::exists(prefix->onDriveC(installFolder + R"(\Uninstall.exe)")));
    // The search sees the program while it is installed: its files, its uninstall entry.
    prefix->waitForAllToEnd();
    const std::vector<std::string> installed = traces(*prefix);
    const auto named = [&](const std::string& what) {
        return std::any_of(installed.begin(), installed.end(),
                           [&](const std::string& t) { return t.find(what) != std::string::npos; });
    };
    EXPECT_TRUE(named(programFile) && named("DisplayName") && named("system.reg"))
        << "the search for what is left does not see the installed program:\n"
        << ::testing::PrintToString(installed);

    // Its exit is NSIS's: 0 done, 1 cancelled, 2 stopped by an error.
    prefix->run({installFolder + R"(\Uninstall.exe)", "/S"});
    // The uninstaller runs a copy of itself (%TEMP%\~nsu.tmp\Au_.exe), so
    // that it can remove itself, and does not wait for it: the uninstall is
    // done when every process of the prefix has ended.
    prefix->waitForAllToEnd();

    // What is left, told by the step of the uninstall that should have removed it.
    const std::string programFolder = prefix->onDriveC(installFolder).string();
    const std::string shortcutsFolder = prefix->onDriveC(startMenuFolder).string();
    const auto step = [&](const std::string& left) {
        if (left.rfind(programFolder, 0) == 0) {
            return "removing the program's folder, " + installFolder + " (its files, Uninstall.exe among them)";
        }
        if (left.rfind(shortcutsFolder, 0) == 0) {
            return "removing the Start-menu shortcuts, " + startMenuFolder;
        }
        if (left.find(".reg: ") != std::string::npos) {
            return "removing the uninstall entry, " + uninstallKey + "\\" + project::title;
        }
        return std::string("one no step of the uninstall names");
    };
    for (const std::string& folder : {installFolder, startMenuFolder}) {
        EXPECT_FALSE(fs::exists(prefix->onDriveC(folder))) << "left " << folder;
    }
    for (const std::string& left : traces(*prefix)) {
        ADD_FAILURE() << "the uninstall's step of " << step(left) << " did not happen: left " << left;
    }
}

}  // namespace
