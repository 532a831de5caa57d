#include "xorg.h"

#include "harness_settings.h"
#include "processes.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace harness {

Xorg::Xorg() : dir_(temporaryFolder("xorg"))
{
    // A screen as large as Xvfb's, and no input devices of the machine's.
    std::ofstream(dir_ + "/xorg.conf") << R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
EndSection
Section "Device"
    Identifier "card"
    Driver "dummy"
    VideoRam 16384
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1600x1200"
        Virtual 1600 1200
    EndSubSection
EndSection
)";
    // An empty folder of configuration snippets, so that the machine's own
    // (a desktop's graphics card, its keyboards) stay out.
    std::filesystem::create_directory(dir_ + "/xorg.conf.d");
    const std::string log = dir_ + "/Xorg.log";
    try {
        start({HARNESS_XORG, "-config", dir_ + "/xorg.conf", "-configdir", dir_ + "/xorg.conf.d", "-logfile", log,
               "-novtswitch", "-sharevts", "-keeptty", "-nolisten", "tcp", "-noreset"});
    } catch (const std::runtime_error& e) {
        // Why it did not start is in its log alone, kept for the developer.
        if (std::filesystem::exists(log)) {
            throw std::runtime_error(e.what() + std::string("; its log: ") + log);
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        throw;
    }
}

Xorg::~Xorg()
{
    end();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

bool Xorg::shows(const XServerLook& look) const
{
    return allNamed(look, "DUMMY") && look.vendor == "The X.Org Foundation";
}

}  // namespace harness
