// What the Windows tests read: the zip's program as unpacked, the files of
// Windows binary formats, and the player's readme.
#pragma once

#include "../packaging/releases.h"
#include "menu_fixture.h"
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

// UTF-16 text from AT to its end or to a zero, in UTF-8 (Windows' names
// stay in the Basic Multilingual Plane, a unit a letter).
inline std::string utf8OfUtf16(const std::string& bytes, size_t at = 0)
{
    std::string text;
    for (size_t i = at; i + 1 < bytes.size() && littleEndian(bytes, i, 2) != 0; i += 2) {
        text += utf8Of(littleEndian(bytes, i, 2));
    }
    return text;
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
    return utf8OfUtf16(version, (at + utf16.size() + 3) / 4 * 4);
}

// The faults of a text file for Notepad, each named once at the first line
// that has it: a line that does not end in CRLF, or is longer than WIDTH
// characters (0: any length); more than ASCII without a UTF-8 byte-order
// mark, which Notepad before Windows 10 needs to read it as UTF-8.
inline void expectNotepadText(const std::string& name, std::string text, size_t width)
{
    const std::string bom = "\xEF\xBB\xBF";
    const bool marked = text.compare(0, bom.size(), bom) == 0;
    if (marked) {
        text.erase(0, bom.size());
    }
    EXPECT_TRUE(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        << name << ": the last line has no line ending";
    std::map<std::string, int> faults;
    int line = 1;
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            if (i == 0 || text[i - 1] != '\r') {
                faults.emplace("ends in LF alone, not CRLF", line);
            }
            if (width > 0 && characters > width + 1) {  // and the CR
                faults.emplace("is longer than " + std::to_string(width) + " characters", line);
            }
            characters = 0;
            ++line;
            continue;
        }
        // A UTF-8 letter counts once: its continuation bytes do not.
        characters += (c & 0xC0) != 0x80;
        if (c == '\r') {
            if (i + 1 == text.size() || text[i + 1] != '\n') {
                faults.emplace("holds a CR that ends no line", line);
            }
        } else if (c < ' ' || (c > '~' && !marked)) {
            faults.emplace(
                marked ? "holds a control character" : "holds more than ASCII without a UTF-8 byte-order mark", line);
        }
    }
    for (const auto& [fault, at] : faults) {
        ADD_FAILURE() << name << ": line " << at << " " << fault << " (the first line that does)";
    }
}

// The README.txt beside a folder's program is one for players: short lines
// of plain text with Windows' line endings, as Notepad shows it, headed by
// the name and the version the program carries, naming the files beside it
// that it tells of, and holding nothing for developers. LICENSE.txt is text
// for Notepad too.
inline void expectAPlayersReadme(const std::filesystem::path& folder)
{
    std::string readme = readFile(folder / "README.txt");
    // The build wraps it; a line too long is a word longer than the width.
    expectNotepadText("README.txt (from game/listings/README.txt.in)", readme, 72);
    expectNotepadText("LICENSE.txt", readFile(folder / "LICENSE.txt"), 0);
    if (readme.rfind("\xEF\xBB\xBF", 0) == 0) {
        readme.erase(0, 3);
    }
    const std::string version = versionString(resource(folder / (project::name + ".exe"), "16", "1"), "ProductVersion");
    EXPECT_EQ(readme.substr(0, readme.find_first_of("\r\n")), project::title + " " + version)
        << "the readme's first line";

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
