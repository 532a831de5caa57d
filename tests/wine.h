// What the Windows tests share: the zip's program as unpacked, the files of
// Windows binary formats read, the player's readme checked, and a Wine prefix of the test's own, new for
// each test so that Wine's first start is part of it, made under the build
// folder on the test's X display and removed, with every Wine process in it
// ended, when the test is done. Needs WINE, WINESERVER, WRESTOOL,
// WINE_PREFIXES_DIR and WINDOWS_PACKAGE_DIR from the build.
#pragma once

#include "menu_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace menu {

// A little-endian number of this many bytes, as Windows' file formats store them.
inline std::uint32_t littleEndian(const std::string& bytes, size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

// A resource of a Windows program, as Windows' resource lister wrestool (icoutils) reads it.
inline std::string resource(const std::filesystem::path& program, const std::string& type, const std::string& name)
{
    return runToEnd({WRESTOOL, "--extract", "--raw", "--type=" + type, "--name=" + name, program.string()});
}

// A string of a version resource's string table: after its UTF-16 key, on
// the next 32-bit boundary, the UTF-16 value.
inline std::string versionString(const std::string& version, const std::string& key)
{
    std::string utf16;
    for (const char c : key + '\0') {
        utf16 += {c, '\0'};
    }
    const size_t at = version.find(utf16);
    if (at == std::string::npos) {
        return "(no " + key + ")";
    }
    std::string value;
    for (size_t i = (at + utf16.size() + 3) / 4 * 4; i + 1 < version.size() && littleEndian(version, i, 2) != 0;
         i += 2) {
        value += static_cast<char>(littleEndian(version, i, 2));
    }
    return value;
}

// The README.txt beside a folder's program is one for players: plain
// ASCII in short lines with Windows' line endings, as Notepad shows it,
// headed by the name and the version the program carries, naming the files
// beside it that it tells of, and holding nothing for developers.
inline void expectAPlayersReadme(const std::filesystem::path& folder)
{
    const std::string readme = readFile(folder / "README.txt");
    const std::string version = versionString(resource(folder / (project::name + ".exe"), "16", "1"), "ProductVersion");
    EXPECT_EQ(readme.substr(0, readme.find_first_of("\r\n")), project::title + " " + version)
        << "the readme's first line";
    EXPECT_TRUE(readme.size() >= 2 && readme.compare(readme.size() - 2, 2, "\r\n") == 0)
        << "the readme's last line has no line ending";

    // Each fault named once, at the first line that has it.
    std::map<std::string, int> faults;
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < readme.size(); ++i) {
        const char c = readme[i];
        if (c == '\n') {
            if (i == 0 || readme[i - 1] != '\r') {
                faults.emplace("ends in LF alone, not CRLF", line);
            }
            if (i - lineStart > 73) {  // 72 and the CR
                faults.emplace("is longer than 72 characters", line);
            }
            lineStart = i + 1;
            ++line;
        } else if (c == '\r') {
            if (i + 1 == readme.size() || readme[i + 1] != '\n') {
                faults.emplace("holds a CR that ends no line", line);
            }
        } else if (c < ' ' || c > '~') {
            faults.emplace("holds a character that is not plain ASCII", line);
        }
    }
    for (const auto& [fault, at] : faults) {
        ADD_FAILURE() << "README.txt: line " << at << " " << fault << " (the first line that does)";
    }

    expectTheMenusEntriesNamed("README.txt", readme);

    for (const std::string& file : {project::name + ".exe", std::string("LICENSE.txt")}) {
        EXPECT_NE(readme.find(file), std::string::npos) << "the readme does not name " << file;
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / file)) << "no " << file << " beside the readme";
    }
    // What the developers' README.md tells of: the scripts, the build, the tests, links into docs/.
    for (const char* developers : {"script/", "cmake", "ctest", "apt ", "docs/", ".md", "]("}) {
        EXPECT_TRUE(readme.find(developers) == std::string::npos)
            << "the readme holds \"" << developers << "\", which is for developers";
    }
}

// The program of the zip, as the windows.zip_unpacks test unpacked it.
inline std::filesystem::path unpackedProgram()
{
    namespace fs = std::filesystem;
    const auto found =
        std::find_if(fs::recursive_directory_iterator(WINDOWS_PACKAGE_DIR), fs::recursive_directory_iterator(),
                     [](const fs::directory_entry& e) { return e.path().filename() == project::name + ".exe"; });
    if (found == fs::recursive_directory_iterator()) {
        throw std::runtime_error("no " + project::name + ".exe in " WINDOWS_PACKAGE_DIR);
    }
    return found->path();
}

class WinePrefix {
public:
    explicit WinePrefix(std::string display)
        : path_(std::filesystem::path(WINE_PREFIXES_DIR) / (testName() + "-" + std::to_string(getpid()))),
          // Quiet, and without the Mono, Gecko and menu-builder helpers a new prefix would set up.
          environment_{"WINEPREFIX=" + path_.string(), "WINEDEBUG=-all",
                       "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d"},
          display_(std::move(display))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_.parent_path());
        run({"wineboot", "--init"}, milliseconds(60000));
    }

    ~WinePrefix()
    {
        // The prefix can go once its wineserver, and with it every Wine process, has ended.
        Process server({WINESERVER, "--kill"}, environment_);
        EXPECT_TRUE(server.waitExit(milliseconds(20000))) << "wineserver --kill did not return";
        waitForAllToEnd();
        std::filesystem::remove_all(path_);
    }

    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // The prefix's folder: its drive_c and its registry (system.reg, user.reg).
    const std::filesystem::path& path() const { return path_; }

    // What a Windows program's environment holds besides DISPLAY.
    const std::vector<std::string>& environment() const { return environment_; }

    // Runs a Windows command (wine's argument list) on the test's display to
    // its end; fails the test unless it ends within the timeout with status 0.
    // Returns what it printed on stdout.
    std::string run(const std::vector<std::string>& command, milliseconds timeout = milliseconds(20000)) const
    {
        std::vector<std::string> argv = {WINE};
        argv.insert(argv.end(), command.begin(), command.end());
        std::vector<std::string> env = environment_;
        env.push_back("DISPLAY=" + display_);
        return runToEnd(argv, env, timeout);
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
inline const Launcher wine = {{WINE, "cmd", "/c", "set", "DISPLAY=&&"},
                              milliseconds(30000),
                              defaultTimeout,
                              milliseconds(2000),
                              milliseconds(10000)};

}  // namespace menu
