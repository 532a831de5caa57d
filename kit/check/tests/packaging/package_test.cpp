// The Debian package as a user gets it: unpacked into a scratch root, its
// files and dependency fields checked, the unpacked binary run to show the
// menu, and its listings read by the desktops' own tools: the software
// centres' compose step and GNOME's applications menu. Each test reads this
// machine's package (script/package's) and each cross build's that the build
// is told of (script/cross's), whose program runs under qemu.
#include "../platforms/cross_packages.h"
#include "menu_fixture.h"
#include "project_settings.h"
#include "readers.h"
#include "releases.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace menu;
namespace fs = std::filesystem;

// A package the tests read, what it must say of itself, and how its program runs here.
struct Build {
    std::string architecture;  // Debian's name, in the Architecture field and the file name
    std::string location;      // the package, or the folder holding it alone
    std::string multiarch;     // the folder of the architecture's libraries, /usr/lib/<multiarch>
    std::string machine;       // the program's machine as readelf names it; empty: the build's program's
    std::string emulator;      // the qemu it runs under; empty: it runs here
    std::string log;           // the log of the script that built it
};

// Failing cases name the package's architecture rather than the row's bytes.
void PrintTo(const Build& build, std::ostream* out)
{
    *out << build.architecture;
}

// This machine's package, and each cross build's.
std::vector<Build> builds()
{
    std::vector<Build> all = {{ARCHITECTURE, PACKAGE_DIR, MULTIARCH, "", "", PACKAGE_LOG}};
    const std::vector<CrossPackage> cross = crossPackages();
    std::transform(cross.begin(), cross.end(), std::back_inserter(all), [](const CrossPackage& p) {
        return Build{p.architecture, p.deb, p.multiarch, p.machine, p.emulator, p.log};
    });
    return all;
}

// The machine an ELF file is for, as readelf names it ("AArch64", "Advanced Micro Devices X86-64").
std::string machineOf(const std::string& file)
{
    std::istringstream header(runToEnd({READELF, "-hW", file}));
    for (std::string line; std::getline(header, line);) {
        const auto at = line.find("Machine:");
        if (at != std::string::npos) {
            return line.substr(line.find_first_not_of(' ', at + 8));
        }
    }
    return "(no machine in the header of " + file + ")";
}

class Package : public Menu, public ::testing::WithParamInterface<Build> {
protected:
    void SetUp() override
    {
        deb = GetParam().location;
        if (fs::is_directory(deb)) {
            std::vector<fs::path> debs;
            for (const auto& e : fs::directory_iterator(deb)) {
                if (e.path().extension() == ".deb") {
                    debs.push_back(e.path());
                }
            }
            ASSERT_EQ(debs.size(), 1U) << "expected one package in " << deb;
            deb = debs.front();
        }
        ASSERT_TRUE(fs::is_regular_file(deb)) << "no package " << deb;
        scratch = fs::temp_directory_path() / (project::name + "-package-" + std::to_string(getpid()));
        root = scratch / "root";
        fs::remove_all(scratch);
        fs::create_directories(root);
        runToEnd({DPKG_DEB, "-x", deb.string(), root.string()});
        if (!GetParam().emulator.empty()) {
            launcher = underQemu(GetParam().emulator);
        }
    }

    void TearDown() override
    {
        Menu::TearDown();
        fs::remove_all(scratch);
    }

    fs::path deb;
    fs::path scratch;  // holds root and what the tools make from it
    fs::path root;     // the unpacked package
};

const std::string componentId = project::id;
const std::string desktopId = project::name + ".desktop";
// The program and the manual page, where the package holds them.
const fs::path packagedProgram = fs::path("usr") / PACKAGE_PROGRAM;
const fs::path manualPage = fs::path("usr/share/man/man6") / (project::name + ".6.gz");

// What the package holds, relative to its root: kit/ship/cmake/DebianPackage.cmake's list.
std::vector<fs::path> packageFiles()
{
    std::vector<fs::path> files;
    std::istringstream list(PACKAGE_FILES);
    for (std::string file; std::getline(list, file, ';');) {
        files.push_back(fs::path("usr") / file);
    }
    return files;
}

TEST_P(Package, HoldsTheGameDesktopEntryIconListingManualAndDebianDocs)
{
    // Laid out as Debian lays out games.
    const std::vector<fs::path> files = packageFiles();
    EXPECT_GE(files.size(), 8U) << PACKAGE_FILES;
    for (const fs::path& path : files) {
        EXPECT_TRUE(fs::is_regular_file(root / path)) << "missing " << path;
    }
    for (const fs::path& path : {packagedProgram, fs::path("usr/share/applications") / desktopId,
                                 fs::path("usr/share/metainfo") / (componentId + ".metainfo.xml"), manualPage}) {
        EXPECT_NE(std::find(files.begin(), files.end(), path), files.end())
            << path << " is not among the package's files";
    }
    const auto perms = fs::status(root / packagedProgram).permissions();
    EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none) << "the program is not executable";
    EXPECT_FALSE(fs::exists(root / "usr/bin")) << "a game's program belongs in /usr/games";
    EXPECT_EQ(runToEnd({DPKG_DEB, "-f", deb.string(), "Package"}), project::name + "\n");
    EXPECT_EQ(runToEnd({DPKG_DEB, "-f", deb.string(), "Maintainer"}),
              project::publisher + " <" + project::contact + ">\n");
    EXPECT_EQ(runToEnd({DPKG_DEB, "-f", deb.string(), "Homepage"}), project::homepage + "\n");
    EXPECT_EQ(runToEnd({DPKG_DEB, "-f", deb.string(), "Section"}), "games\n");
    const std::string description = runToEnd({DPKG_DEB, "-f", deb.string(), "Description"});
    EXPECT_NE(description.find("A 640x480 window titled \"" + project::title + "\" that shows"), std::string::npos)
        << description;
}

// The listings show the game's title as a player reads it, whatever its
// letters: the desktop entry's name, the manual page as man lays it out
// (groff, reading the coding the page says), the .deb's description.
TEST_P(Package, ListingsShowTheTitleAsWritten)
{
    const std::string desktopEntry = readFile(root / "usr/share/applications" / desktopId);
    const auto name = desktopEntry.find("\nName=");
    const fs::path unpackedManualPage = scratch / manualPage.stem();
    std::ofstream(unpackedManualPage) << runToEnd({GZIP, "-dc", (root / manualPage).string()});
    const std::vector<std::pair<std::string, std::string>> listings = {
        {"usr/share/applications/" + desktopId + " (Name)",
         name == std::string::npos ? "" : desktopEntry.substr(name + 6, desktopEntry.find('\n', name + 1) - name - 6)},
        {manualPage.string(), words(runToEnd({GROFF, "-k", "-man", "-Tutf8", "-P-cbou", "-rLL=10000n", "-rHY=0",
                                              unpackedManualPage.string()}))},
        {deb.filename().string() + " (Description)", words(runToEnd({DPKG_DEB, "-f", deb.string(), "Description"}))}};
    for (const auto& [file, text] : listings) {
        EXPECT_NE(text.find(project::title), std::string::npos)
            << file << " does not show the title \"" << project::title << "\" as written: " << text;
    }
}

// Seconds since 1970 of midnight UTC of a YYYY-MM-DD day.
long long midnightOf(const std::string& date)
{
    std::tm day{};
    day.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    day.tm_mon = std::stoi(date.substr(5, 2)) - 1;
    day.tm_mday = std::stoi(date.substr(8, 2));
    return static_cast<long long>(timegm(&day));
}

TEST_P(Package, ChangelogListingAndManualPageTellEveryReleaseAsTheNotesFileHasIt)
{
    const std::vector<Release> expected = releases();
    ASSERT_FALSE(expected.empty()) << "the build read no release from NEWS";

    // The Debian changelog, as dpkg reads it: an entry a release, newest
    // first, each dated by the notes file and signed by the identity's maintainer.
    const fs::path changelog = scratch / "changelog";
    std::ofstream(changelog) << runToEnd(
        {GZIP, "-dc", (root / "usr/share/doc" / project::name / "changelog.Debian.gz").string()});
    const std::string parsed = runToEnd({DPKG_PARSECHANGELOG, "-l", changelog.string(), "--all", "--format", "rfc822"});
    const std::string maintainer = project::publisher + " <" + project::contact + ">";
    std::vector<std::string> versions;
    std::vector<long long> timestamps;
    for (const std::string& line : split(parsed, '\n')) {
        if (line.rfind("Version: ", 0) == 0) {
            versions.push_back(line.substr(9));
        } else if (line.rfind("Timestamp: ", 0) == 0) {
            timestamps.push_back(std::stoll(line.substr(11)));
        } else if (line.rfind("Maintainer: ", 0) == 0) {
            EXPECT_EQ(line.substr(12), maintainer);
        }
    }
    // A day's first release at midnight, each later one of that day a minute after.
    std::vector<std::string> expectedVersions;
    std::vector<long long> expectedTimestamps;
    for (size_t i = 0; i < expected.size(); ++i) {
        long long earlierThatDay = 0;
        for (size_t j = i + 1; j < expected.size() && expected[j].date == expected[i].date; ++j) {
            ++earlierThatDay;
        }
        expectedVersions.push_back(expected[i].version + "-1");
        expectedTimestamps.push_back(midnightOf(expected[i].date) + 60 * earlierThatDay);
    }
    EXPECT_EQ(versions, expectedVersions) << "the changelog's entries:\n" << parsed;
    EXPECT_EQ(timestamps, expectedTimestamps) << "the changelog's dates:\n" << parsed;
    const std::string newest = runToEnd({DPKG_PARSECHANGELOG, "-l", changelog.string(), "-S", "Changes"});
    expectTheNewestNotesIn("changelog.Debian.gz (" + project::version + "-1)", newest);

    // The AppStream listing: a release element each, newest first, with the
    // newest one's notes as its description.
    const std::string metainfo = readFile(root / "usr/share/metainfo" / (componentId + ".metainfo.xml"));
    // As appstreamcli writes them: <release type="stable" version="0.1.0" date="2026-12-22T00:00:00Z">.
    const std::regex release(R"re(<release [^>]*version="([^"]*)" date="([0-9-]+)(T[^"]*)?">)re");
    std::vector<std::string> listed;
    for (std::sregex_iterator m(metainfo.begin(), metainfo.end(), release), end; m != end; ++m) {
        listed.push_back((*m)[1].str() + " " + (*m)[2].str());
    }
    std::vector<std::string> expectedListed;
    std::transform(expected.begin(), expected.end(), std::back_inserter(expectedListed),
                   [](const Release& r) { return r.version + " " + r.date; });
    EXPECT_EQ(listed, expectedListed) << "the listing's releases:\n" << metainfo;
    const auto first = metainfo.find("<release ");
    expectTheNewestNotesIn("the listing's release " + project::version,
                           first == std::string::npos
                               ? ""
                               : std::regex_replace(metainfo.substr(first, metainfo.find("</release>", first) - first),
                                                    std::regex("<[^>]*>"), " "));

    // The manual page is dated the day of the newest release.
    const std::string manual = runToEnd({GZIP, "-dc", (root / manualPage).string()});
    const auto th = manual.find(".TH ");
    ASSERT_NE(th, std::string::npos) << "no .TH line in the manual page";
    const std::string heading = manual.substr(th, manual.find('\n', th) - th);
    EXPECT_EQ(split(heading, ' ').at(3), expected.front().date) << heading;
}

TEST_P(Package, CopyrightFileCarriesEveryCopyrightLineOfTheLicence)
{
    expectEveryCopyrightIn("usr/share/doc/" + project::name + "/copyright",
                           readFile(root / "usr/share/doc" / project::name / "copyright"), false);
}

TEST_P(Package, DescriptionIsTheBuildsTextAsWritten)
{
    // The summary, then the build's text a line at a time, each indented by a
    // space (an empty one written " ."), as the control file's format wants.
    std::string expected = PACKAGE_SUMMARY;
    std::istringstream lines(readFile(PACKAGE_DESCRIPTION_FILE));
    for (std::string line; std::getline(lines, line);) {
        expected += "\n " + (line.empty() ? std::string(".") : line);
    }
    EXPECT_EQ(runToEnd({DPKG_DEB, "-f", deb.string(), "Description"}), expected + "\n");
}

TEST_P(Package, BuildsWithoutAWarning)
{
    // The log of script/package or script/cross: configuring, building and cpack, dpkg-shlibdeps among it.
    const std::string log = readFile(GetParam().log);
    ASSERT_FALSE(log.empty()) << "no log at " << GetParam().log;
    std::istringstream lines(log);
    const std::regex warning("Warning|warning:");
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(std::regex_search(line, warning)) << GetParam().log << ": " << line;
    }
}

TEST_P(Package, IsLabelledWithTheArchitectureItsProgramIsFor)
{
    const std::string architecture = GetParam().architecture;
    EXPECT_EQ(runToEnd({DPKG_DEB, "-f", deb.string(), "Architecture"}), architecture + "\n");
    EXPECT_NE(deb.filename().string().find("_" + architecture + ".deb"), std::string::npos) << deb;
    const std::string machine = GetParam().machine.empty() ? machineOf(PROJECT_PROGRAM) : GetParam().machine;
    EXPECT_EQ(machineOf((root / packagedProgram).string()), machine);
}

TEST_P(Package, DependsOnThePackagesOfEveryLibraryTheBinaryLinks)
{
    const std::string depends = runToEnd({DPKG_DEB, "-f", deb.string(), "Depends"});
    std::istringstream dynamic(runToEnd({READELF, "-dW", (root / packagedProgram).string()}));
    int libraries = 0;
    for (std::string line; std::getline(dynamic, line);) {
        const auto open = line.find("Shared library: [");
        if (open == std::string::npos) {
            continue;
        }
        ++libraries;
        const std::string soname = line.substr(open + 17, line.find(']', open) - open - 17);
        // The package this machine installed the library from for the
        // package's architecture, as dpkg-shlibdeps finds it (not a cross
        // compiler's copy, nor another architecture's).
        const std::string owner =
            runToEnd({DPKG_QUERY, "--search", std::string("*/") + GetParam().multiarch + "/" + soname});
        const std::string package = owner.substr(0, owner.find_first_of(":,"));
        EXPECT_NE(depends.find(package), std::string::npos)
            << soname << " comes from " << package << ", which Depends does not name: " << depends;
    }
    EXPECT_GE(libraries, 3) << "the binary links fewer libraries than freeglut, GLU and OpenGL";
    EXPECT_NE(depends.find("libglut3.12 (>= "), std::string::npos) << "no versioned dependency: " << depends;
}

TEST_P(Package, UnpackedProgramShowsTheMenu)
{
    binary = (root / packagedProgram).string();
    start();
    expectTheMenuAt640x480("packaged");
}

TEST_P(Package, UnpackedProgramShowsTheMenuOnAWaylandDesktop)
{
    server = displayServerNamed("wayland").start();
    binary = (root / packagedProgram).string();
    start();
    expectTheMenuAt640x480("packaged-on-wayland");
}

TEST_P(Package, ComposesIntoTheSoftwareCentreCatalogueWithItsIconAndLaunchable)
{
    // The software centres' catalogue step, as a distribution runs it on a package.
    const fs::path out = scratch / "catalogue";
    const fs::path reportDir = scratch / "compose-report";
    Process compose({APPSTREAMCLI, "compose", "--no-net", "--print-report=full", "--origin=" + project::name,
                     "--result-root=" + out.string(), "--hints-dir=" + reportDir.string(), root.string()},
                    {});
    const auto status = compose.waitExit(milliseconds(20000));
    ASSERT_TRUE(status && exitedWith0(*status)) << "compose " << withoutColours(compose.describe());
    const auto issues = composeIssues(readFile(reportDir / (project::name + ".hints.yaml")));
    EXPECT_TRUE(issues.empty()) << "compose found " << ::testing::PrintToString(issues) << ":\n"
                                << withoutColours(compose.output());

    // The catalogue holds the component, launchable by the package's desktop
    // entry, with the icons compose exported for it.
    const std::string catalogue =
        runToEnd({GZIP, "-dc", (out / "usr/share/swcatalog/xml" / (project::name + ".xml.gz")).string()});
    const auto id = catalogue.find("<id>" + componentId + "</id>");
    ASSERT_NE(id, std::string::npos) << "the catalogue lacks the component " << componentId << ":\n" << catalogue;
    const auto begin = catalogue.rfind("<component", id);
    const std::string component = catalogue.substr(begin, catalogue.find("</component>", id) - begin);

    const std::regex launchable(R"(<launchable type="desktop-id">([^<]*)</launchable>)");
    std::vector<std::string> launchables;
    for (std::sregex_iterator m(component.begin(), component.end(), launchable), end; m != end; ++m) {
        launchables.push_back((*m)[1]);
    }
    EXPECT_EQ(launchables, std::vector<std::string>{desktopId}) << component;

    // Software centres show the 64 and 128 pixel icons.
    const std::regex cachedIcon(R"re(<icon type="cached" width="(\d+)" height="(\d+)">([^<]*)</icon>)re");
    std::map<int, fs::path> icons;
    for (std::sregex_iterator m(component.begin(), component.end(), cachedIcon), end; m != end; ++m) {
        EXPECT_EQ((*m)[1], (*m)[2]) << "a cached icon that is not square: " << m->str();
        icons[std::stoi((*m)[1])] =
            out / "usr/share/swcatalog/icons" / project::name / ((*m)[1].str() + "x" + (*m)[2].str()) / (*m)[3].str();
    }
    for (const int size : {64, 128}) {
        ASSERT_EQ(icons.count(size), 1U) << "no cached " << size << " pixel icon in the catalogue:\n" << component;
        EXPECT_EQ(pngSize(icons[size]), std::make_pair(size, size))
            << icons[size] << " is not a " << size << " pixel PNG";
    }
}

TEST_P(Package, DesktopMenuFilesItUnderGamesAndItsCommandShowsTheMenu)
{
    // GNOME's applications menu read by gnome-menus, the library behind the
    // menus of GNOME Classic and GNOME Flashback, with the package's share
    // folder as the only data folder, empty user folders, and Debian's search
    // path for programs laid over the unpacked tree.
    const ScopedVariable dataDirs("XDG_DATA_DIRS", (root / "usr/share").string());
    const ScopedVariable dataHome("XDG_DATA_HOME", (scratch / "user-data").string());
    const ScopedVariable configHome("XDG_CONFIG_HOME", (scratch / "user-config").string());
    const ScopedVariable desktopName("XDG_CURRENT_DESKTOP", "GNOME");
    std::string path;
    for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin", "/usr/local/games", "/usr/games"}) {
        path += (path.empty() ? "" : ":") + (root.string() + dir);
    }
    const ScopedVariable searchPath("PATH", path);

    GMenuTree* tree = gmenu_tree_new_for_path(GNOME_APPLICATIONS_MENU, GMENU_TREE_FLAGS_NONE);
    GError* error = nullptr;
    ASSERT_TRUE(gmenu_tree_load_sync(tree, &error)) << GNOME_APPLICATIONS_MENU << ": " << error->message;
    const std::vector<Filing> filings = filingsIn(tree, desktopId);
    g_object_unref(tree);

    ASSERT_EQ(filings.size(), 1U) << desktopId << " is in the menu " << filings.size()
                                  << " times, not once; the menu leaves out an entry whose program is not found";
    EXPECT_EQ(filings[0].menu, "Games") << desktopId << " is filed under " << filings[0].menu << ", not Games";

    // Its command, as the menu runs it: the program found on the search path,
    // with the arguments the entry gives.
    gint argc = 0;
    gchar** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(filings[0].commandLine.c_str(), &argc, &argv, &error))
        << filings[0].commandLine << ": " << error->message;
    gchar* program = g_find_program_in_path(argv[0]);
    ASSERT_NE(program, nullptr) << argv[0] << " is not on the search path laid over the package";
    binary = program;
    // The entry's field codes stand for files and URLs, of which there are none here.
    std::vector<std::string> args;
    std::copy_if(argv + 1, argv + argc, std::back_inserter(args),
                 [](const std::string& a) { return !std::regex_match(a, std::regex("%[fFuUick]")); });
    g_free(program);
    g_strfreev(argv);
    ASSERT_EQ(fs::path(binary), root / packagedProgram) << "the menu's command is not the packaged program";
    start(args);
    expectTheMenuAt640x480("from-the-desktop-menu");
}

INSTANTIATE_TEST_SUITE_P(Packages, Package, ::testing::ValuesIn(builds()),
                         [](const auto& info) { return std::string(info.param.architecture); });

}  // namespace
