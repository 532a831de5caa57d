// Runs the programs the benchmark compares: timed runs, each in a private
// Xvfb, in pairs of one run of each; and one redraw of each under callgrind.
#pragma once

#include "figures.h"

#include <functional>
#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Program {
    std::string name;  // its side: "floor" or "menu"
    std::vector<std::string> command;
    std::string title;
    std::string frameFunction;  // callgrind's pattern for one redraw; empty: not counted
    std::string webPage;        // the path of its web page; empty: none
};

// Without a pair count: the pairs of a plain table, and the sequential
// check's checkpoint and cap (about 2.8 s a pair).
constexpr int tablePairs = 20;
constexpr int checkpoint = 20;
constexpr int cap = 160;

// One timed run of a program, in a private Xvfb of its own: the time from
// process start to its first lit pixel read back, the CPU time over a quiet
// second after it, its peak memory, and the time from WM_DELETE_WINDOW to its
// exit, which must be clean. Throws, naming the program, when it misbehaves.
Run measure(const Program& program);

// The web pages' runs: one headless Chromium, kept by a driver
// (web_first_frame.py) that loads one page at a time in a tab of 640x480 and
// says the time from its navigation to its first lit frame. Started before
// the runs are put ahead (scheduleAhead), so that Chromium runs under normal
// scheduling, as a player's does.
class WebRuns {
public:
    // The driver's path, script/lib.sh's, and the engine: chromium or firefox.
    WebRuns(const std::string& driver, const std::string& libSh, const std::string& engine = "chromium");
    ~WebRuns();
    WebRuns(const WebRuns&) = delete;
    WebRuns& operator=(const WebRuns&) = delete;
    // Throws, naming the page and why, when it draws nothing within 10 s,
    // and when it drew into a WebGL context of other attributes than the
    // first page did: the floor's must be the menu's page's, as a default
    // canvas's first frame costs some 35 ms less than an opaque one's.
    double firstFrameMs(const std::string& page);

private:
    pid_t pid_ = -1;
    int channel_ = -1;
    std::string log_;
    std::string firstPage_;
    std::string firstContext_;
};

// One warm-up pair, not counted, to bring the programs and their libraries
// into the page cache; then pairs in ABBA order, up to `most`, each given to
// `each` as it is measured. With `stop`, every checkpoint-th pair asks it
// whether the pairs so far are enough. With `web`, each run is followed by
// one of the program's web page, in the same order, and with `firefox` by
// one in Firefox.
std::vector<Pair> measurePairs(const Program& floor, const Program& menu, int most,
                               const std::function<void(int, const Pair&)>& each,
                               const std::function<bool(const std::vector<Pair>&)>& stop = {}, WebRuns* web = nullptr,
                               WebRuns* firefox = nullptr);

// One redraw's thousands of instructions, the floor's and the menu's, for
// each count in the table of figures, under this valgrind's callgrind, all
// side by side as the counts do not depend on what else runs; none for a menu
// without a frame function.
std::map<std::string, std::pair<double, double>> measureRedraws(const Program& floor, const Program& menu,
                                                                const std::string& valgrind);

// Puts the timed runs ahead of the machine's other work with real-time FIFO
// scheduling, which the servers and programs started from here inherit, or
// back to normal scheduling. False when not permitted (it needs root or
// CAP_SYS_NICE).
bool scheduleAhead(bool ahead);

}  // namespace bench
