// The cross builds for players on other machines (Raspberry Pi OS, Debian
// arm64 and armhf): the program of each package script/cross makes, unpacked
// and run under qemu's emulation in a private Xvfb. A row per package the
// build is told of (GAME_CROSS_PACKAGES; script/test names them all).
#include "cross_packages.h"
#include "platforms.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

namespace {

using namespace menu;
namespace fs = std::filesystem;

// A package's files, unpacked for one test and removed after it.
struct Unpacked {
    explicit Unpacked(const std::string& deb, const std::string& architecture)
        : folder(fs::temp_directory_path() / (project::name + "-" + architecture + "-" + std::to_string(getpid())))
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        runToEnd({DPKG_DEB, "-x", deb, folder.string()});
    }
    ~Unpacked() { fs::remove_all(folder); }
    Unpacked(const Unpacked&) = delete;
    Unpacked& operator=(const Unpacked&) = delete;

    fs::path folder;
};

std::vector<Platform> crossRows()
{
    std::vector<Platform> rows;
    for (const CrossPackage& package : crossPackages()) {
        const auto unpack = [package](const std::string&) {
            auto unpacked = std::make_shared<Unpacked>(package.deb, package.architecture);
            return StandIn{(unpacked->folder / "usr" / PACKAGE_PROGRAM).string(), {}, unpacked};
        };
        rows.push_back(Platform(package.architecture).running(unpack).launchedBy(underQemu(package.emulator)));
    }
    return rows;
}

const bool cross = addPlatforms(crossRows());

}  // namespace
