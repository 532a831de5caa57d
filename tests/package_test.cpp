// The Debian package as a user gets it: unpacked into a scratch root, its
// files and dependency fields checked, and the unpacked binary run to show
// the menu.
#include "menu_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace menu;
namespace fs = std::filesystem;

// One unpacked tree serves the whole suite: deb and root are static, set before the first test and
// shared by each one, so a test that altered the tree would change what later tests see.
class Package : public Menu {
protected:
    static void SetUpTestSuite()
    {
        std::vector<fs::path> debs;
        for (const auto& e : fs::directory_iterator(PACKAGE_DIR)) {
            if (e.path().extension() == ".deb") {
                debs.push_back(e.path());
            }
        }
        ASSERT_EQ(debs.size(), 1U) << "expected one package in " << PACKAGE_DIR;
        deb = debs.front();
        // The process id keeps concurrent runs apart. Clearing the folder first matters because
        // ids get reused: a file left by an earlier run could otherwise pass for one the package
        // holds.
        root = fs::temp_directory_path() / ("game-menu-package-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        // Extracts the files without installing the package, so no maintainer scripts run and the
        // machine's package database stays as it is.
        runToEnd({DPKG_DEB, "-x", deb.string(), root.string()});
    }

    static void TearDownTestSuite() { fs::remove_all(root); }

    static fs::path deb;
    static fs::path root;
};

fs::path Package::deb;
fs::path Package::root;

TEST_F(Package, HoldsTheGameDesktopEntryIconListingManualAndDebianDocs)
{
    // Laid out as Debian lays out games.
    for (const char* path : {"usr/games/game-menu", "usr/share/applications/game-menu.desktop",
                             "usr/share/metainfo/org.example.gamemenu.metainfo.xml",
                             "usr/share/icons/hicolor/scalable/apps/game-menu.svg", "usr/share/man/man6/game-menu.6.gz",
                             "usr/share/doc/game-menu/copyright", "usr/share/doc/game-menu/changelog.Debian.gz"}) {
        EXPECT_TRUE(fs::is_regular_file(root / path)) << "missing " << path;
    }
    const auto perms = fs::status(root / "usr/games/game-menu").permissions();
    // The bit for others is the one that counts, since players neither own the installed file nor
    // need belong to its group.
    EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none) << "the program is not executable";
    EXPECT_FALSE(fs::exists(root / "usr/bin")) << "a game's program belongs in /usr/games";
    EXPECT_EQ(runToEnd({DPKG_DEB, "-f", deb.string(), "Package"}), "game-menu\n");
    EXPECT_EQ(runToEnd({DPKG_DEB, "-f", deb.string(), "Section"}), "games\n");
}

TEST_F(Package, DependsOnThePackagesOfEveryLibraryTheBinaryLinks)
{
    const std::string depends = runToEnd({DPKG_DEB, "-f", deb.string(), "Depends"});
    std::istringstream dynamic(runToEnd({READELF, "-dW", (root / "usr/games/game-menu").string()}));
    int libraries = 0;
    for (std::string line; std::getline(dynamic, line);) {
        const auto open = line.find("Shared library: [");
        if (open == std::string::npos) {
            continue;
        }
        ++libraries;
        // The searched text is 17 characters long. With it at 40 in a line ending "[libGL.so.1]",
        // the name starts at 57, the bracket is at 67, and 67 - 40 - 17 gives the 10 characters
        // "libGL.so.1".
        const std::string soname = line.substr(open + 17, line.find(']', open) - open - 17);
        // The package this machine installed the library from, as dpkg-shlibdeps finds it.
        const std::string owner = runToEnd({DPKG_QUERY, "--search", "*/" + soname});
        // An answer such as "libgl1:amd64: /usr/lib/..." is cut at its first colon to "libgl1"; a
        // comma parts several owners, of which the first is taken.
        const std::string package = owner.substr(0, owner.find_first_of(":,"));
        EXPECT_NE(depends.find(package), std::string::npos)
            << soname << " comes from " << package << ", which Depends does not name: " << depends;
    }
    // Without this count, output with no matching line would skip the loop's checks and pass.
    EXPECT_GE(libraries, 3) << "the binary links fewer libraries than freeglut, GLU and OpenGL";
    EXPECT_NE(depends.find("libglut3.12 (>= "), std::string::npos) << "no versioned dependency: " << depends;
}

TEST_F(Package, UnpackedProgramShowsTheMenu)
{
    // Set before start(), since launch() copies the path into the command line it runs.
    binary = (root / "usr/games/game-menu").string();
    start();
    expectTheMenuAt640x480("packaged");
}

TEST_F(Package, UnpackedProgramShowsTheMenuOnAWaylandDesktop)
{
    weston = std::make_unique<Weston>();
    startTimeout = milliseconds(20000);
    // Needed again here, as each test gets a fresh fixture object and only the static members
    // carry over.
    binary = (root / "usr/games/game-menu").string();
    start();
    expectTheMenuAt640x480("packaged-on-wayland");
}

}  // namespace
