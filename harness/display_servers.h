// The display servers the harness starts, a row each: the name a test calls
// it by, how one is started, and how long a first window may take on it. The
// tests run the menu on every row (tests/platforms_test.cpp) and check that
// each leaves nothing behind and that each one's proof tells it from the
// others (tests/harness_test.cpp). A new server is its class's files and its row.
#pragma once

#include "deadline.h"
#include "display_server.h"
#include "weston.h"
#include "xtigervnc.h"
#include "xvfb.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace harness {

template <typename Server> std::unique_ptr<DisplayServer> start()
{
    return std::make_unique<Server>();
}

struct DisplayServerRow {
    std::string name;
    std::function<std::unique_ptr<DisplayServer>()> start;
    milliseconds firstWindowTimeout = defaultTimeout;
};

inline const std::vector<DisplayServerRow>& displayServers()
{
    static const std::vector<DisplayServerRow> rows = {
        {"xvfb", start<Xvfb>},
        // Xwayland starts with the first X connection, the font reference's.
        {"wayland", start<Weston>, milliseconds(20000)},
        {"vnc", start<Xtigervnc>},
    };
    return rows;
}

}  // namespace harness
