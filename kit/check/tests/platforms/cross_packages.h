// The cross builds' packages the build hands the tests (kit/check/tests/platforms/cross.cmake):
// one setting of tests_settings.h, CROSS_PACKAGES, a row per package (";"-separated)
// of "|"-separated fields, as the build's CMake writes its own tables.
#pragma once

#include "tests_settings.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace menu {

struct CrossPackage {
    std::string architecture;  // Debian's name: arm64, armhf
    std::string deb;           // the package script/cross made
    std::string emulator;      // the qemu its program runs under here
    std::string multiarch;     // the folder of the architecture's libraries, /usr/lib/<multiarch>
    std::string machine;       // its program's machine as readelf names it
    std::string log;           // the log of script/cross's build
};

inline std::vector<CrossPackage> crossPackages()
{
    std::vector<CrossPackage> packages;
    std::istringstream rows(CROSS_PACKAGES);
    for (std::string row; std::getline(rows, row, ';');) {
        std::vector<std::string> fields;
        std::istringstream parts(row);
        for (std::string field; std::getline(parts, field, '|');) {
            fields.push_back(field);
        }
        if (fields.size() != 6) {
            throw std::logic_error("CROSS_PACKAGES in tests_settings.h: a row of " + std::to_string(fields.size()) +
                                   " fields, not 6: " + row);
        }
        packages.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
    }
    return packages;
}

}  // namespace menu
