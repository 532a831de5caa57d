// Readers of the file formats the package tests check, each with its test in
// readers_test.cpp: a compose run's report, PNG headers, GNOME's
// applications menu (through gnome-menus).
#pragma once

#include <gtest/gtest.h>

#include "scoped_variable.h"

// gnome-menus keeps its API behind this promise.
#define GMENU_I_KNOW_THIS_IS_UNSTABLE
#include <gmenu-tree.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace menu {

using harness::ScopedVariable;

// The tags of the issues a compose run (appstreamcli compose) found, from the report it wrote (one
// "- tag: NAME" line an issue, after the explanations of all the tags it
// knows, each "- Tag: NAME" with its "Severity:"). Every error, warning and
// info counts; pedantic hints, such as an id's upper-case letters, which
// Flathub's ids have, do not. A tag the explanations do not rate counts.
inline std::vector<std::string> composeIssues(const std::string& report)
{
    std::vector<std::string> tags;
    const auto unit = report.find("\n- Unit: ");
    EXPECT_NE(unit, std::string::npos) << "compose wrote no report on the package:\n" << report;
    if (unit == std::string::npos) {
        return tags;
    }
    std::map<std::string, std::string> severities;
    std::istringstream explanations(report.substr(0, unit));
    const std::regex explained(R"(- Tag: (\S+))");
    const std::regex severity(R"(\s*Severity: (\S+))");
    std::string tag;
    std::smatch match;
    for (std::string line; std::getline(explanations, line);) {
        if (std::regex_match(line, match, explained)) {
            tag = match[1];
        } else if (!tag.empty() && std::regex_match(line, match, severity)) {
            severities[tag] = match[1];
        }
    }
    std::istringstream lines(report.substr(unit));
    const std::regex tagLine(R"(\s*- tag: (\S+))");
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_match(line, match, tagLine) && severities[match[1]] != "pedantic") {
            tags.push_back(match[1]);
        }
    }
    return tags;
}

// compose colours its report whether or not it goes to a terminal.
inline std::string withoutColours(const std::string& text)
{
    return std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), "");
}

// The width and height a PNG file's header gives, or nothing when it is no PNG.
inline std::optional<std::pair<int, int>> pngSize(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    const auto bigEndian = [&](size_t at) {
        int value = 0;
        for (size_t i = at; i < at + 4; ++i) {
            value = value * 256 + static_cast<unsigned char>(bytes[i]);
        }
        return value;
    };
    return std::make_pair(bigEndian(16), bigEndian(20));
}

// Where GNOME's applications menu, as gnome-menus reads it, files a desktop
// entry (the names of the menus it is in, joined by "/"), with the entry's
// command line: once for each menu it is in.
struct Filing {
    std::string menu;
    std::string commandLine;
};

inline std::vector<Filing> filingsIn(GMenuTree* tree, const std::string& desktopId)
{
    std::vector<Filing> filings;
    // The menus still to read, each with its path; each holds a reference.
    std::vector<std::pair<GMenuTreeDirectory*, std::string>> pending{{gmenu_tree_get_root_directory(tree), ""}};
    while (!pending.empty()) {
        const auto [directory, path] = pending.back();
        pending.pop_back();
        GMenuTreeIter* iter = gmenu_tree_directory_iter(directory);
        for (auto type = gmenu_tree_iter_next(iter); type != GMENU_TREE_ITEM_INVALID;
             type = gmenu_tree_iter_next(iter)) {
            if (type == GMENU_TREE_ITEM_DIRECTORY) {
                GMenuTreeDirectory* submenu = gmenu_tree_iter_get_directory(iter);
                std::string name = path.empty() ? "" : path + "/";
                name += gmenu_tree_directory_get_menu_id(submenu);
                pending.emplace_back(submenu, name);
            } else if (type == GMENU_TREE_ITEM_ENTRY) {
                GMenuTreeEntry* entry = gmenu_tree_iter_get_entry(iter);
                if (gmenu_tree_entry_get_desktop_file_id(entry) == desktopId) {
                    GAppInfo* info = G_APP_INFO(gmenu_tree_entry_get_app_info(entry));
                    filings.push_back({path, g_app_info_get_commandline(info)});
                }
                gmenu_tree_item_unref(entry);
            }
        }
        gmenu_tree_iter_unref(iter);
        gmenu_tree_item_unref(directory);
    }
    return filings;
}

}  // namespace menu
