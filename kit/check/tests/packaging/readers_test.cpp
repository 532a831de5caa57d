// The package tests' readers on inputs whose reading is known: a compose
// report, PNG headers, and an applications menu of the test's own.
#include "readers.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace menu;
namespace fs = std::filesystem;

TEST(ComposeReport, CountsEveryHintButThePedanticOnes)
{
    // composeIssues cuts the report at "- Unit: ": the tags above it only give severities, and the
    // four "- tag:" lines below it are the issues.
    const std::string report = R"(- Tag: asv-cid-contains-uppercase-letter
  Severity: pedantic
  Explanation: the id has upper-case letters
- Tag: asv-url-not-reachable
  Severity: info
  Explanation: not reachable
- Tag: icon-not-found
  Severity: error
  Explanation: no icon
---
- Unit: /root
  Hints:
  - io.github.starfall.Starfall:
    - tag: asv-cid-contains-uppercase-letter
    - tag: asv-url-not-reachable
    - tag: icon-not-found
    - tag: a-tag-it-does-not-explain
)";
    // The tags keep the report's order. The unexplained one has no severity in the map, so it
    // reads as an empty string, which is not "pedantic", and it counts.
    EXPECT_EQ(composeIssues(report),
              (std::vector<std::string>{"asv-url-not-reachable", "icon-not-found", "a-tag-it-does-not-explain"}));
}

TEST(ComposeReport, LosesItsColours)
{
    EXPECT_EQ(withoutColours("\x1b[1;31m- tag: icon-not-found\x1b[0m"), "- tag: icon-not-found");
}

// A scratch folder of the test's own, removed with it.
struct Scratch {
    // The process id keeps runs of the same test apart. Construct it only inside a running test,
    // as current_test_info() is null elsewhere.
    Scratch()
        : path(fs::temp_directory_path() /
               (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(getpid())))
    {
        // Files left under the same name and process id would otherwise mix with this test's.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
    // A copy's destructor would remove the folder while the original still uses it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    void write(const fs::path& file, const std::string& bytes) const
    {
        // An ofstream makes no folders, and names such as "data/applications/other.desktop" need
        // them.
        fs::create_directories((path / file).parent_path());
        std::ofstream(path / file, std::ios::binary) << bytes;
    }

    fs::path path;
};

TEST(PngSize, ReadsTheHeadersWidthAndHeightAndNothingElse)
{
    const Scratch scratch;
    // The signature, then IHDR's length, type, width 640 and height 480 (big-endian).
    const std::string header = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8) +
                               std::string("\0\0\x02\x80\0\0\x01\xe0", 8);
    // These 24 bytes are the fewest pngSize accepts. Width 00 00 02 80 is 2 * 256 + 128 = 640,
    // height 00 00 01 e0 is 256 + 224 = 480.
    scratch.write("menu.png", header);
    scratch.write("short.png", header.substr(0, 20));
    // Six bytes replace six, so the length and IHDR's place still hold and only the signature
    // check can refuse it.
    scratch.write("not.png", "GIF89a" + header.substr(6));
    EXPECT_EQ(pngSize(scratch.path / "menu.png"), std::make_pair(640, 480));
    EXPECT_EQ(pngSize(scratch.path / "short.png"), std::nullopt);
    EXPECT_EQ(pngSize(scratch.path / "not.png"), std::nullopt);
}

// A menu of two levels, Games inside Applications, and three entries: one
// filed under Games, one elsewhere, one of another desktop id.
TEST(FilingsIn, FindsEveryMenuAnEntryIsFiledInWithItsCommand)
{
    const Scratch scratch;
    scratch.write("menus/test.menu", R"(<Menu><Name>Applications</Name><DefaultAppDirs/>
  <Menu><Name>Games</Name><Include><Category>Game</Category></Include></Menu>
  <Menu><Name>Tools</Name><Include><Category>Utility</Category></Include></Menu>
</Menu>
)");
    const std::string entry = "[Desktop Entry]\nType=Application\nName=A\nExec=sh -c true\nCategories=";
    // Two categories match both Includes, so this one entry is filed twice.
    scratch.write("data/applications/wanted.desktop", entry + "Game;Utility;\n");
    // It shares Games and the command line with the wanted entry, so only the desktop id tells
    // them apart.
    scratch.write("data/applications/other.desktop", entry + "Game;\n");
    // Set before the tree loads, so that the entries come from the scratch folder and not from the
    // machine.
    const ScopedVariable dataDirs("XDG_DATA_DIRS", (scratch.path / "data").string());
    const ScopedVariable dataHome("XDG_DATA_HOME", (scratch.path / "user-data").string());
    const ScopedVariable configHome("XDG_CONFIG_HOME", (scratch.path / "user-config").string());

    GMenuTree* tree = gmenu_tree_new_for_path((scratch.path / "menus/test.menu").c_str(), GMENU_TREE_FLAGS_NONE);
    GError* error = nullptr;
    ASSERT_TRUE(gmenu_tree_load_sync(tree, &error)) << error->message;
    std::vector<Filing> filings = filingsIn(tree, "wanted.desktop");
    g_object_unref(tree);
    // filingsIn reads the submenu it found last first, so Tools can come before Games; sorting
    // fixes the indexes below.
    std::sort(filings.begin(), filings.end(), [](const Filing& a, const Filing& b) { return a.menu < b.menu; });
    ASSERT_EQ(filings.size(), 2U);
    EXPECT_EQ(filings[0].menu, "Games");
    EXPECT_EQ(filings[1].menu, "Tools");
    EXPECT_EQ(filings[0].commandLine, "sh -c true");
}

}  // namespace
