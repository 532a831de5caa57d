// What the Windows tests read: the zip's program as unpacked, the files of
// Windows binary formats, and the player's readme.
#pragma once

#include "menu_fixture.h"
#include "releases.h"
#include "tests_settings.h"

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
    // What this release brought, and every copyright line of the licence.
    EXPECT_NE(readme.find("What is new in " + project::version), std::string::npos) << readme;
    expectTheNewestNotesIn("README.txt", readme);
    expectEveryCopyrightIn("README.txt", readme);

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

}  // namespace menu
