#include "runs.h"

#include "harness.h"

#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>

namespace bench {

using namespace harness;
namespace fs = std::filesystem;

namespace {

constexpr milliseconds quietInterval{1000};
constexpr int redrawsUnderCallgrind = 10;
constexpr milliseconds underCallgrind{30000};
// How long a window must go without drawing before what it drew for a step
// under callgrind counts as done.
constexpr milliseconds settled{250};

// The timed runs' screen is the menu's window size, so that reading all of
// it costs what reading the window would.
const char* const timedScreen = "640x480x24";

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const Program& program, const std::string& what)
{
    throw std::runtime_error(program.name + " " + what);
}

}  // namespace

Run measure(const Program& program)
{
    const Xvfb xvfb(timedScreen);
    Desktop desktop(xvfb.display());
    const auto started = Clock::now();
    Process process(program.command, {"DISPLAY=" + xvfb.display()});
    const Window window = waitForWindowOf(desktop, process, program.title);
    desktop.watch(window);
    // The screen is read, not the window, which the toolkit may leave partly
    // off screen where it cannot be read; the window is the only one on the
    // black root, so any lit pixel is the program's.
    const Image screen = desktop.waitForFrameThat(DefaultRootWindow(desktop.display()), anyLit);
    Run run;
    run.firstFrameMs = msSince(started);
    if (!anyLit(screen)) {
        fail(program, "drew nothing within 5 s");
    }

    if (!desktop.waitForNoFrame(milliseconds(250))) {
        fail(program, "kept drawing after its first frame");
    }
    const long ticksBefore = process.cpuTicks();
    desktop.forgetFrames();
    if (desktop.waitForFrame(quietInterval)) {
        fail(program, "drew while nothing happened");
    }
    // cpuTicks reads /proc afresh each time, which cppcheck cannot know.
    // cppcheck-suppress duplicateExpression
    run.idleTicks = static_cast<double>(process.cpuTicks() - ticksBefore);
    run.peakMiB = static_cast<double>(process.peakResidentKiB()) / 1024;

    const auto closed = Clock::now();
    desktop.close(window);
    const auto status = process.waitExit();
    if (!status || !exitedWith0(*status)) {
        fail(program, "did not exit cleanly: " + process.describe());
    }
    run.closeMs = msSince(closed);
    return run;
}

WebRuns::WebRuns(const std::string& driver, const std::string& libSh, const std::string& engine)
    : log_((fs::temp_directory_path() / ("menu-bench-" + engine + "-" + std::to_string(getpid()) + ".log")).string())
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::runtime_error("web runs: no socket pair");
    }
    Spawn how;
    how.argv = {"/usr/bin/python3", driver, libSh, std::to_string(ends[1]), engine};
    how.inheritFd = ends[1];
    how.stderrPath = log_;
    how.ownProcessGroup = true;
    pid_ = spawn(how);
    close(ends[1]);
    channel_ = ends[0];
}

WebRuns::~WebRuns()
{
    // Its end of the socket closed, the driver closes Chromium, which removes its profile, and ends.
    close(channel_);
    endAndWait(pid_, true, milliseconds(20000));
    fs::remove(log_);
}

double WebRuns::firstFrameMs(const std::string& page)
{
    const std::string request = "file://" + page + "\n";
    if (write(channel_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        throw std::runtime_error("the web runs' driver ended: " + readFile(log_));
    }
    // Its answer, a line, within the driver's own 10 s deadlines and the browser's start.
    std::string answer;
    const Deadline deadline(milliseconds(40000));
    char c = 0;
    while (answer.empty() || answer.back() != '\n') {
        if (!waitReadable(channel_, deadline) || read(channel_, &c, 1) != 1) {
            throw std::runtime_error("the web runs' driver did not answer for " + page + ": " + readFile(log_));
        }
        answer += c;
    }
    if (answer.rfind("error: ", 0) == 0) {
        throw std::runtime_error("web page " + answer.substr(7, answer.size() - 8));
    }
    const std::string context = answer.substr(answer.find('\t') + 1, answer.size() - answer.find('\t') - 2);
    if (firstPage_.empty()) {
        firstPage_ = page;
        firstContext_ = context;
    } else if (context != firstContext_) {
        throw std::runtime_error("web page " + page + " drew into a WebGL context of " + context + ", where " +
                                 firstPage_ + " drew into one of " + firstContext_ +
                                 ": the pages compared must draw into contexts of the same attributes");
    }
    return std::stod(answer);
}

std::vector<Pair> measurePairs(const Program& floor, const Program& menu, int most,
                               const std::function<void(int, const Pair&)>& each,
                               const std::function<bool(const std::vector<Pair>&)>& stop, WebRuns* web,
                               WebRuns* firefox)
{
    const auto run = [web, firefox](const Program& program) {
        Run r = measure(program);
        if (web != nullptr) {
            r.webFirstFrameMs = web->firstFrameMs(program.webPage);
        }
        if (firefox != nullptr) {
            r.firefoxFirstFrameMs = firefox->firstFrameMs(program.webPage);
        }
        return r;
    };
    std::fprintf(stderr, "\rbench: warm-up pair          ");
    run(floor);
    run(menu);
    std::vector<Pair> pairs;
    while (static_cast<int>(pairs.size()) < most) {
        const int n = static_cast<int>(pairs.size()) + 1;
        std::fprintf(stderr, "\rbench: pair %d of at most %d   ", n, most);
        Pair p;
        if (floorFirst(n)) {
            p.floor = run(floor);
            p.menu = run(menu);
        } else {
            p.menu = run(menu);
            p.floor = run(floor);
        }
        pairs.push_back(p);
        each(n, p);
        if (stop && n % checkpoint == 0 && stop(pairs)) {
            break;
        }
    }
    std::fprintf(stderr, "\r%40s\r", "");
    return pairs;
}

namespace {

// Instructions per redraw at one window size, counted by callgrind inside the
// frame function and dumped after every call: the median over the dumps of
// the forced redraws at that size.
double redrawInstructions(const Program& program, const WindowSize& size, const std::string& valgrind)
{
    const Xvfb xvfb("2600x2000x24");
    Desktop desktop(xvfb.display());
    const fs::path dir = fs::temp_directory_path() /
                         ("menu-bench-" + std::to_string(getpid()) + "-" + program.name + "-" + sizeName(size));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        const std::string& function = program.frameFunction;
        std::vector<std::string> command = {valgrind,
                                            "--tool=callgrind",
                                            "--collect-atstart=no",
                                            "--toggle-collect=" + function,
                                            "--dump-after=" + function,
                                            "--callgrind-out-file=" + (dir / "out").string()};
        command.insert(command.end(), program.command.begin(), program.command.end());
        // llvmpipe rasterizes in the calling thread, so that its work is counted.
        Process process(command, {"DISPLAY=" + xvfb.display(), "LP_NUM_THREADS=0"});
        const Window window = waitForWindowOf(desktop, process, program.title, milliseconds(60000));
        desktop.watch(window);
        desktop.move(window, 0, 0);
        // Each step's drawing, all of it, before the next step.
        const auto drawnAfter = [&](const std::function<void()>& action, const std::string& what) {
            desktop.forgetFrames();
            action();
            if (!desktop.waitForFrame(underCallgrind)) {
                fail(program, "drew no frame under callgrind after " + what);
            }
            if (!desktop.waitForNoFrame(settled, underCallgrind)) {
                fail(program, "kept drawing under callgrind after " + what);
            }
        };
        drawnAfter([&] { desktop.resize(window, size.width, size.height); }, "a resize to " + sizeName(size));
        for (int i = 0; i < redrawsUnderCallgrind; ++i) {
            drawnAfter([&] { desktop.unmapAndMap(window); }, "a remap");
        }
        if (!anyLit(desktop.capture(window))) {
            fail(program, "lit no pixel in its redraws under callgrind");
        }
        desktop.close(window);
        if (!process.waitExit(underCallgrind)) {
            fail(program, "did not end under callgrind");
        }
    }
    // Dumps are numbered in call order (out.1, out.2, ...): the last ones are the forced redraws.
    std::vector<std::pair<int, double>> dumps;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string suffix = entry.path().extension().string();
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("totals: ", 0) == 0 && std::stod(line.substr(8)) > 0 && suffix.size() > 1) {
                dumps.emplace_back(std::stoi(suffix.substr(1)), std::stod(line.substr(8)));
            }
        }
    }
    fs::remove_all(dir);
    if (dumps.size() < redrawsUnderCallgrind) {
        fail(program, "under callgrind: " + std::to_string(dumps.size()) + " frames of " + program.frameFunction);
    }
    std::sort(dumps.begin(), dumps.end());
    std::vector<double> perFrame;
    std::transform(dumps.end() - redrawsUnderCallgrind, dumps.end(), std::back_inserter(perFrame),
                   [](const auto& dump) { return dump.second; });
    std::sort(perFrame.begin(), perFrame.end());
    return perFrame[perFrame.size() / 2];
}

}  // namespace

std::map<std::string, std::pair<double, double>> measureRedraws(const Program& floor, const Program& menu,
                                                                const std::string& valgrind)
{
    std::map<std::string, std::pair<double, double>> counts;
    if (menu.frameFunction.empty()) {
        return counts;
    }
    std::fprintf(stderr, "\rbench: one redraw at each size under callgrind        ");
    const auto count = [&valgrind](const Program& p, const WindowSize& size) {
        return std::async(std::launch::async, [&p, size, &valgrind] { return redrawInstructions(p, size, valgrind); });
    };
    std::vector<std::pair<const Figure*, std::pair<std::future<double>, std::future<double>>>> pending;
    for (const Figure& f : figures()) {
        if (f.kind == Kind::count) {
            pending.emplace_back(&f, std::make_pair(count(floor, f.size), count(menu, f.size)));
        }
    }
    for (auto& [figure, futures] : pending) {
        counts[figure->name] = {futures.first.get() / 1000, futures.second.get() / 1000};
    }
    std::fprintf(stderr, "\r%60s\r", "");
    return counts;
}

// On a busy machine a run otherwise waits behind other work at its round
// trips to the server, the menu more than the floor, as it makes more of
// them. Callgrind's long runs, whose counts do not depend on it, go back to
// normal scheduling.
bool scheduleAhead(bool ahead)
{
    sched_param param{};
    param.sched_priority = ahead ? 1 : 0;
    return sched_setscheduler(0, ahead ? SCHED_FIFO : SCHED_OTHER, &param) == 0;
}

}  // namespace bench
