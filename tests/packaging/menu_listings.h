// The menu's entries as the listings name them: the desktop entry, the
// manual page, the package descriptions, the Windows readme.
#pragma once

#include <gtest/gtest.h>

#include "menu.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace menu {

// The menu's entries as a listing names them: the list after "the entries ",
// its items in Title Case, parted by commas and a last "and" ("the entries
// New Game, Load Game and Options in white"); nothing when it names none.
inline std::optional<std::vector<std::string>> entriesNamed(const std::string& text)
{
    const std::string lead = "the entries ";
    const auto at = text.find(lead);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::vector<std::string> entries;
    std::string item;
    const auto endItem = [&] {
        if (!item.empty()) {
            entries.push_back(item);
        }
        item.clear();
    };
    std::istringstream after(text.substr(at + lead.size()));
    for (std::string word; after >> word;) {
        if (word == "and") {
            endItem();
            continue;
        }
        if (!std::isupper(static_cast<unsigned char>(word[0])) && !std::isdigit(static_cast<unsigned char>(word[0]))) {
            break;
        }
        const bool last = std::string(",.;:").find(word.back()) != std::string::npos;
        const bool stop = last && word.back() != ',';
        if (last) {
            word.pop_back();
        }
        item += (item.empty() ? "" : " ") + word;
        if (last) {
            endItem();
        }
        if (stop) {
            break;
        }
    }
    endItem();
    return entries;
}

// Text as a reader sees it, one space between words.
inline std::string words(const std::string& text)
{
    std::istringstream in(text);
    std::string joined;
    for (std::string word; in >> word;) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

// A listing (a desktop entry, a manual page, a readme, ...) names the menu's
// entries as the menu has them: the test fails, naming the file, for an entry
// the menu does not hold, one left out, another order, or none named at all.
inline void expectTheMenusEntriesNamed(const std::string& file, const std::string& text)
{
    const std::vector<std::string> menuEntries = textsOf(mainMenu);
    const auto named = entriesNamed(words(text));
    if (!named) {
        ADD_FAILURE() << file << " does not name the menu's entries (\"the entries ...\"): " << words(text);
        return;
    }
    for (const std::string& entry : *named) {
        EXPECT_NE(std::count(menuEntries.begin(), menuEntries.end(), entry), 0)
            << file << " names the entry \"" << entry << "\", which the menu does not have";
    }
    for (const std::string& entry : menuEntries) {
        EXPECT_NE(std::count(named->begin(), named->end(), entry), 0)
            << file << " leaves out the menu's entry \"" << entry << "\"";
    }
    if (std::is_permutation(named->begin(), named->end(), menuEntries.begin(), menuEntries.end())) {
        EXPECT_EQ(*named, menuEntries) << file << " names the entries in another order than the menu's";
    }
}

}  // namespace menu
