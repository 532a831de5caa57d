// What the artifacts must say of releases and licence, as the build read it
// from NEWS (RELEASES, RELEASE_DATES and the newest release's RELEASE_NOTES
// in tests_settings.h) and as LICENSE holds it.
#pragma once

#include "processes.h"
#include "project.h"
#include "tests_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace menu {

struct Release {
    std::string version;
    std::string date;  // YYYY-MM-DD
};

inline std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

// Every release, newest first.
inline std::vector<Release> releases()
{
    const std::vector<std::string> versions = split(RELEASES, ';');
    const std::vector<std::string> dates = split(RELEASE_DATES, ';');
    std::vector<Release> all;
    for (size_t i = 0; i < versions.size() && i < dates.size(); ++i) {
        all.push_back({versions[i], dates[i]});
    }
    return all;
}

// The licence's copyright lines, each of which every package must carry.
inline std::vector<std::string> copyrightLines()
{
    const std::vector<std::string> all = split(readFile(LICENSE), '\n');
    std::vector<std::string> lines;
    std::copy_if(all.begin(), all.end(), std::back_inserter(lines),
                 [](const std::string& line) { return line.rfind("Copyright ", 0) == 0; });
    return lines;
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

// The text of FILE holds each of the newest release's notes, however its lines are broken.
inline void expectTheNewestNotesIn(const std::string& file, const std::string& text)
{
    const std::string said = words(text);
    for (const std::string& note : split(RELEASE_NOTES, '\n')) {
        EXPECT_NE(said.find(words(note)), std::string::npos)
            << file << " lacks the note of " << project::version << " \"" << note << "\":\n"
            << text;
    }
}

// The text of FILE holds each copyright line of the licence, with or without its "Copyright (c) ".
inline void expectEveryCopyrightIn(const std::string& file, const std::string& text, bool withTheWord = true)
{
    const std::vector<std::string> lines = copyrightLines();
    EXPECT_FALSE(lines.empty()) << LICENSE << " holds no Copyright line";
    for (std::string line : lines) {
        if (!withTheWord) {
            line = line.substr(line.rfind("Copyright (c) ", 0) == 0 ? 14 : 10);
        }
        EXPECT_NE(text.find(line), std::string::npos) << file << " lacks the licence's \"" << line << "\":\n" << text;
    }
}

}  // namespace menu
