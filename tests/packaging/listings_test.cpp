// How the tests read the menu's entries from a listing (a desktop entry, a
// manual page, a readme), and the check built on it: it fails, naming the
// file and what is wrong, for an entry left out, one the menu does not have,
// and the entries in another order.
#include "menu_listings.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace menu;

TEST(EntriesNamed, ReadsTheListAfterTheEntries)
{
    const std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>> cases = {
        {"shows the entries New Game, Load Game and Options in white",
         std::vector<std::string>{"New Game", "Load Game", "Options"}},
        {"with the entries New Game, Load Game, Options and Quit.",
         std::vector<std::string>{"New Game", "Load Game", "Options", "Quit"}},
        {"the entries Play", std::vector<std::string>{"Play"}},
        {"the entries New Game and Options; then", std::vector<std::string>{"New Game", "Options"}},
        {"a window that shows a menu", std::nullopt}};
    for (const auto& [text, entries] : cases) {
        EXPECT_EQ(entriesNamed(text), entries) << text;
    }
}

// A listing's sentence naming these entries as the listings write them.
std::string listing(const std::vector<std::string>& entries)
{
    std::string text = "A window that shows the entries ";
    for (size_t i = 0; i < entries.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == entries.size() ? " and " : ", ") + entries[i];
    }
    return text + " in white on black.";
}

TEST(ListingsCheck, PassesTheMenusEntriesInTheMenusOrder)
{
    expectTheMenusEntriesNamed("README.txt", listing(textsOf(mainMenu)));
}

struct WrongListing {
    const char* name;
    std::vector<std::string> entries;  // empty: the listing names none
    std::string failure;
};

TEST(ListingsCheck, FailsEachWrongListingWithItsOwnMessage)
{
    const std::vector<std::string> menuEntries = textsOf(mainMenu);
    ASSERT_GE(menuEntries.size(), 2U);
    std::vector<std::string> leftOut = menuEntries;
    leftOut.pop_back();
    // An entry the table does not hold, whatever entries it holds.
    std::string extra = menuEntries.back() + " Again";
    while (std::find(menuEntries.begin(), menuEntries.end(), extra) != menuEntries.end()) {
        extra += " Again";
    }
    std::vector<std::string> added = menuEntries;
    added.push_back(extra);
    std::vector<std::string> reordered = menuEntries;
    std::swap(reordered[0], reordered[1]);
    const WrongListing cases[] = {
        {"an entry left out", leftOut, "README.txt leaves out the menu's entry \"" + menuEntries.back() + "\""},
        {"an entry added", added, "README.txt names the entry \"" + extra + "\", which the menu does not have"},
        {"another order", reordered, "README.txt names the entries in another order than the menu's"},
        {"no entries", {}, "README.txt does not name the menu's entries"},
    };
    for (const WrongListing& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.entries.empty() ? "A window that shows a menu." : listing(c.entries);
        EXPECT_NONFATAL_FAILURE(expectTheMenusEntriesNamed("README.txt", text), c.failure);
    }
}

}  // namespace
