// A table the build hands the tests in one setting of project.h, a row per
// ";"-separated item and a field per "|"-separated part ("arm64|...;armhf|..."),
// as the build's CMake writes its own tables.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace menu {

inline std::vector<std::vector<std::string>> rowsOf(const std::string& setting)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream items(setting);
    for (std::string item; std::getline(items, item, ';');) {
        if (item.empty()) {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream parts(item);
        for (std::string field; std::getline(parts, field, '|');) {
            fields.push_back(field);
        }
        rows.push_back(fields);
    }
    return rows;
}

}  // namespace menu
