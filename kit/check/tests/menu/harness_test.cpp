// The harness's own checks, checked: a frame comparison sees a difference of
// one pixel anywhere and in any colour channel, and a frame of another size;
// each wait that gives up at its timeout says so instead of reporting success;
// a display server ended by its owner leaves nothing of itself behind, takes
// its number from the caller's range, and is the row the caller chose.
#include "menu_fixture.h"

#include <X11/Xatom.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace menu;

struct Changed {
    const char* where;
    int x;
    int y;
    std::uint32_t colour;  // the pixel's new colour, on a black frame
};

TEST(CompareFrames, SeesOnePixelAtEachCornerAndInEachChannel)
{
    const Changed changes[] = {{"top-left corner", 0, 0, 0xffffff},      {"top-right corner", 639, 0, 0xffffff},
                               {"bottom-left corner", 0, 479, 0xffffff}, {"bottom-right corner", 639, 479, 0xffffff},
                               {"red channel", 320, 240, 0x010000},      {"green channel", 320, 240, 0x000100},
                               {"blue channel", 320, 240, 0x000001}};
    const Image black(640, 480, 0x000000);
    for (const Changed& c : changes) {
        Image seen = black;
        seen.at(c.x, c.y) = c.colour;
        const auto difference = compareFrames(black, seen, std::string("harness-") + c.where);
        ASSERT_TRUE(difference) << "a pixel changed at the " << c.where << " went unseen";
        std::ostringstream at;
        at << "1 pixels differ, first ones:\n  at (" << c.x << ", " << c.y << "): expected #000000";
        EXPECT_EQ(difference->rfind(at.str(), 0), 0U) << c.where << ":\n" << *difference;
    }
    EXPECT_FALSE(compareFrames(black, black, "harness-same"));
}

TEST(CompareFrames, SeesAFrameOfAnotherSize)
{
    for (const Image& other : {Image(641, 480), Image(640, 479), Image(480, 640), Image()}) {
        const auto difference = compareFrames(Image(640, 480), other, "harness-size");
        ASSERT_TRUE(difference) << other.width << "x" << other.height << " passed for 640x480";
        EXPECT_EQ(difference->rfind("frame is " + std::to_string(other.width) + "x" + std::to_string(other.height) +
                                        ", expected 640x480",
                                    0),
                  0U)
            << *difference;
    }
}

// A frame read from a window keeps each channel where X puts it: a colour
// whose channels all differ, allocated by X from its red, green and blue,
// reads back as those and is told so in a difference (the menu's black and
// white could not show channels swapped).
TEST_F(Menu, CaptureKeepsEachChannelOfAColourWhereXPutsIt)
{
    desktop = std::make_unique<Desktop>(display());
    Display* const dpy = desktop->display();
    XColor colour{};
    colour.red = 0x1212;
    colour.green = 0x3434;
    colour.blue = 0x5656;
    ASSERT_NE(XAllocColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), &colour), 0);
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 8, 8, 0, 0, colour.pixel);
    XStoreName(dpy, w, "channels");
    XMapWindow(dpy, w);
    ASSERT_EQ(desktop->waitForWindow("channels"), w);
    XClearWindow(dpy, w);
    sync();
    const Image seen = desktop->capture(w);
    EXPECT_EQ(seen, Image(8, 8, 0x123456))
        << "the first pixel read #" << std::hex << seen.at(0, 0) << ", where X was given red 12, green 34, blue 56";
    const auto difference = compareFrames(Image(8, 8), seen, "harness-channels");
    ASSERT_TRUE(difference);
    EXPECT_NE(difference->find("expected #000000, seen #123456"), std::string::npos) << *difference;
    XDestroyWindow(dpy, w);
    sync();
}

// A title is read as window managers read it, so that one the window
// manager would show otherwise is seen: the UTF-8 bytes of "Étoile" set as
// a STRING, as freeglut sets every title, show as Latin-1: "Ã", a control
// character, "toile".
TEST_F(Menu, ReadsATitleAsWindowManagersShowIt)
{
    desktop = std::make_unique<Desktop>(display());
    Display* const dpy = desktop->display();
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const Atom compound = XInternAtom(dpy, "COMPOUND_TEXT", False);
    const Atom netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const struct {
        const char* set;
        std::vector<std::pair<Atom, std::pair<Atom, std::string>>> properties;  // name, type, bytes
        std::string shown;
    } cases[] = {
        {"a Latin-1 STRING", {{XA_WM_NAME, {XA_STRING, "\xC9toile"}}}, "\u00C9toile"},
        {"UTF-8 bytes as a STRING", {{XA_WM_NAME, {XA_STRING, "\u00C9toile"}}}, "\xC3\x83\xC2\x89toile"},
        {"WM_NAME as UTF8_STRING", {{XA_WM_NAME, {utf8, "\u00C9toile \u2014 Menu"}}}, "\u00C9toile \u2014 Menu"},
        {"WM_NAME as COMPOUND_TEXT", {{XA_WM_NAME, {compound, "\xC9toile"}}}, "\u00C9toile"},
        {"_NET_WM_NAME beside WM_NAME",
         {{XA_WM_NAME, {XA_STRING, "Etoile"}}, {netWmName, {utf8, "\u00C9toile \u2014 Menu"}}},
         "\u00C9toile \u2014 Menu"},
    };
    for (const auto& c : cases) {
        const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
        for (const auto& [name, value] : c.properties) {
            XChangeProperty(dpy, w, name, value.first, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(value.second.data()),
                            static_cast<int>(value.second.size()));
        }
        EXPECT_EQ(desktop->title(w), c.shown) << "a title set as " << c.set;
        XDestroyWindow(dpy, w);
    }
    sync();
}

// A window titled only after it is mapped, as a browser's is once its page
// is in, is found by the search already waiting: the title's change wakes it.
TEST_F(Menu, AWindowSearchSeesATitleSetAfterTheWindowIsMapped)
{
    desktop = std::make_unique<Desktop>(display());
    Display* const other = XOpenDisplay(display().c_str());
    ASSERT_NE(other, nullptr);
    const Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    XStoreName(other, w, "Untitled");
    XMapWindow(other, w);
    XSync(other, False);
    // Once the search listens to the window's properties, the title changes.
    std::thread retitle([&] {
        const Deadline until(milliseconds(5000));
        XWindowAttributes a{};
        while (!until.expired() && XGetWindowAttributes(other, w, &a) != 0 &&
               (a.all_event_masks & PropertyChangeMask) == 0) {
        }
        XStoreName(other, w, "Titled at last");
        XSync(other, False);
    });
    std::vector<Window> found;
    EXPECT_NO_THROW(found = desktop->waitForWindows("Titled at last", milliseconds(5000)));
    retitle.join();
    EXPECT_EQ(found, std::vector<Window>{w});
    XDestroyWindow(other, w);
    XCloseDisplay(other);
}

// Letters between UTF-8 and the fonts' Latin-1 bytes: each width of UTF-8
// written, Latin-1's letters there and back, and one beyond it refused,
// naming it.
TEST(Letters, GoBetweenUtf8AndLatin1)
{
    const std::pair<char32_t, std::string> widths[] = {
        {U'A', "A"}, {U'\u00E9', "\xC3\xA9"}, {U'\u2014', "\xE2\x80\x94"}, {U'\U0001F3AE', "\xF0\x9F\x8E\xAE"}};
    for (const auto& [letter, utf8] : widths) {
        EXPECT_EQ(utf8Of(letter), utf8) << "U+" << std::hex << static_cast<unsigned>(letter);
    }
    EXPECT_EQ(latin1Of("Param\u00E8tres \u00FF"), "Param\xE8tres \xFF");
    for (int byte = 32; byte < 256; ++byte) {
        const std::string latin1(1, static_cast<char>(byte));
        EXPECT_EQ(latin1Of(utf8Of(static_cast<unsigned char>(byte))), latin1) << "the byte " << byte;
    }
    try {
        (void)latin1Of("\u00C9toile \u2014 Menu");
        ADD_FAILURE() << "a dash beyond Latin-1 was taken";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("\u2014"), std::string::npos) << e.what();
    }
}

// A process that does not end, and a window nobody draws in: each wait must
// return its timeout's answer, no sooner than the timeout and not much later.
class Waits : public Menu {};

TEST_F(Waits, ReturnTheirTimeoutNotSuccess)
{
    desktop = std::make_unique<Desktop>(display());
    Display* const dpy = desktop->display();
    const Window idle = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 64, 64, 0, 0, 0);
    XStoreName(dpy, idle, "idle");
    XMapWindow(dpy, idle);
    ASSERT_EQ(desktop->waitForWindow("idle"), idle);
    desktop->watch(idle);
    Process endless({"sleep", "60"}, {});

    const milliseconds timeout(300);
    const struct {
        const char* wait;
        std::function<bool()> succeeded;  // what the wait returned, read as success
    } waits[] = {{"Process::waitExit", [&] { return endless.waitExit(timeout).has_value(); }},
                 {"Desktop::waitForFrame", [&] { return desktop->waitForFrame(timeout); }},
                 {"Desktop::waitForFrameThat", [&] {
                      const Image seen = desktop->waitForFrameThat(
                          idle, [](const Image& frame) { return frame.pixels.at(0) == 0xff00ff; }, timeout);
                      return seen.pixels.at(0) == 0xff00ff;
                  }}};
    for (const auto& w : waits) {
        const auto begun = Clock::now();
        EXPECT_FALSE(w.succeeded()) << w.wait << " reported success with nothing to see";
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - begun);
        // poll counts whole milliseconds.
        EXPECT_GE(took, timeout - milliseconds(5)) << w.wait << " gave up before its timeout";
        EXPECT_LT(took.count(), (timeout + milliseconds(1000)).count()) << w.wait << " took, in ms";
    }
    EXPECT_TRUE(desktop->waitForNoFrame(milliseconds(100), timeout)) << "an idle window is not quiet";
    XDestroyWindow(dpy, idle);
    sync();
}

// A display's socket file that no server listens on, or a lock file naming a
// process that is gone: what a server killed outright leaves in /tmp. (A file
// of a live server may be another test's, which took the display number since.)
bool leftBehind(const std::filesystem::path& file)
{
    if (!std::filesystem::exists(file)) {
        return false;
    }
    if (file.parent_path() == "/tmp/.X11-unix") {
        std::istringstream sockets(readFile("/proc/net/unix"));
        for (std::string line; std::getline(sockets, line);) {
            if (line.size() > file.string().size() &&
                line.compare(line.size() - file.string().size() - 1, std::string::npos, " " + file.string()) == 0) {
                return false;
            }
        }
        return true;
    }
    pid_t pid = 0;
    std::istringstream(readFile(file)) >> pid;
    return pid <= 0 || ::kill(pid, 0) != 0;
}

// The display servers' checks, a case each row (DisplayServers/Row.*/vnc
// runs one).
class Row : public ::testing::TestWithParam<DisplayServerRow> {};

// Ended as a session's end ends it, the server removes its display's socket
// and lock file, so that test runs leave no trail of them in /tmp.
TEST_P(Row, LeavesNoLockFileOrSocketOnceEnded)
{
    const DisplayServerRow& s = GetParam();
    std::unique_ptr<DisplayServer> server = s.start();
    const std::string number = server->display().substr(1);
    // A first client, on which weston starts its Xwayland.
    Display* const client = XOpenDisplay(server->display().c_str());
    ASSERT_NE(client, nullptr) << s.name << ": no connection to " << server->display();
    XCloseDisplay(client);
    const std::filesystem::path files[] = {"/tmp/.X11-unix/X" + number, "/tmp/.X" + number + "-lock"};
    ASSERT_TRUE(std::filesystem::exists(files[0])) << s.name << " on " << server->display() << " made no " << files[0];
    server.reset();
    for (const auto& file : files) {
        EXPECT_FALSE(leftBehind(file)) << s.name << " left " << file << " behind";
    }
}

// The server's proof of which X server it is holds for its own look and for
// no other server's, and no other's holds for its look, so that a row cannot
// pass on the wrong server.
TEST_P(Row, ProvesItsOwnXServerAndNoOther)
{
    std::vector<std::unique_ptr<DisplayServer>> servers;
    std::vector<XServerLook> looks;
    for (const DisplayServerRow& s : displayServers()) {
        servers.push_back(s.start());
        Display* const client = XOpenDisplay(servers.back()->display().c_str());
        ASSERT_NE(client, nullptr) << s.name << ": no connection to " << servers.back()->display();
        looks.push_back(lookOf(client));
        XCloseDisplay(client);
    }
    const auto& rows = displayServers();
    const size_t own = static_cast<size_t>(
        std::find_if(rows.begin(), rows.end(), [](const DisplayServerRow& r) { return r.name == GetParam().name; }) -
        rows.begin());
    for (size_t other = 0; other < servers.size(); ++other) {
        EXPECT_EQ(servers[own]->shows(looks[other]), own == other)
            << rows[own].name << "'s proof (" << servers[own]->xServer() << ") on " << rows[other].name << "'s server, "
            << describe(looks[other]);
        EXPECT_EQ(servers[other]->shows(looks[own]), own == other)
            << rows[other].name << "'s proof (" << servers[other]->xServer() << ") on " << rows[own].name
            << "'s server, " << describe(looks[own]);
    }
}

INSTANTIATE_TEST_SUITE_P(DisplayServers, Row, ::testing::ValuesIn(displayServers()),
                         [](const auto& info) { return info.param.name; });

TEST(ScopedVariable, SetsAVariableForItsScopeAndRestoresWhatWasThere)
{
    setenv("HARNESS_TEST_SET", "before", 1);
    unsetenv("HARNESS_TEST_UNSET");
    {
        const ScopedVariable set("HARNESS_TEST_SET", "during");
        const ScopedVariable unset("HARNESS_TEST_UNSET", "during");
        EXPECT_STREQ(std::getenv("HARNESS_TEST_SET"), "during");
        EXPECT_STREQ(std::getenv("HARNESS_TEST_UNSET"), "during");
    }
    EXPECT_STREQ(std::getenv("HARNESS_TEST_SET"), "before");
    EXPECT_EQ(std::getenv("HARNESS_TEST_UNSET"), nullptr);
    unsetenv("HARNESS_TEST_SET");
}

// The servers take their numbers from the range the caller gives, one after
// another on it, say so when it has no number left, and take again the number
// of one killed outright; a range they cannot read is refused, naming it.
TEST(DisplayRange, ServersTakeTheirNumbersFromTheCallersRange)
{
    // A range of two numbers no default server takes, so that no other test meets these.
    const int first = 1000 + static_cast<int>(getpid() % 30000);
    const std::string range = std::to_string(first) + "-" + std::to_string(first + 1);
    const ScopedVariable given("HARNESS_DISPLAYS", range);
    const DisplayServerRow& row = chosenDisplayServer();
    std::vector<std::unique_ptr<DisplayServer>> servers;
    std::set<std::string> displays;
    for (int i = 0; i < 2; ++i) {
        servers.push_back(row.start());
        displays.insert(servers.back()->display());
    }
    EXPECT_EQ(displays, (std::set<std::string>{":" + std::to_string(first), ":" + std::to_string(first + 1)}));
    try {
        row.start();
        ADD_FAILURE() << row.name << " started a third server in " << range;
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no free X display number in " + range + " (HARNESS_DISPLAYS)"),
                  std::string::npos)
            << e.what();
    }
    // A number whose server was killed outright, its socket file left behind, is free again.
    const std::string killed = servers.front()->display();
    servers.front()->kill();
    servers.front() = row.start();
    EXPECT_EQ(servers.front()->display(), killed) << "the number of a server killed outright was not taken again";
    for (const char* unreadable : {"100", "200-100", "0-10", "1-40000", "100-199x", "a-b", "-5-10", "5--10", "+5-10"}) {
        const ScopedVariable bad("HARNESS_DISPLAYS", unreadable);
        try {
            displayRange();
            ADD_FAILURE() << "HARNESS_DISPLAYS=" << unreadable << " was read";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("HARNESS_DISPLAYS is \"" + std::string(unreadable) + "\""),
                      std::string::npos)
                << e.what();
        }
    }
}

// Servers that one process starts at once each get a number of their own,
// as the benchmark's do: none is refused for a number another just took.
TEST(DisplayRange, ServersStartedAtOnceEachGetANumber)
{
    const int first = 1000 + static_cast<int>((getpid() + 15000) % 30000);
    const std::string range = std::to_string(first) + "-" + std::to_string(first + 5);
    const ScopedVariable given("HARNESS_DISPLAYS", range);
    const DisplayServerRow& row = chosenDisplayServer();
    std::vector<std::future<std::unique_ptr<DisplayServer>>> starting;
    starting.reserve(6);
    for (int i = 0; i < 6; ++i) {
        starting.push_back(std::async(std::launch::async, [&row] { return row.start(); }));
    }
    std::vector<std::unique_ptr<DisplayServer>> servers;
    std::set<std::string> displays;
    for (auto& start : starting) {
        try {
            servers.push_back(start.get());
            displays.insert(servers.back()->display());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "one of 6 servers started at once in " << range << ": " << e.what();
        }
    }
    EXPECT_EQ(displays.size(), 6U) << "6 servers in " << range << " took " << displays.size() << " numbers";
}

// A number that another of the harness's servers has claimed, as one still
// starting has, is passed over though no server listens on it yet: two
// servers started on one number at once may both report it ready.
TEST(DisplayRange, ANumberAnotherServerHasClaimedIsPassedOver)
{
    const int first = 1000 + static_cast<int>((getpid() + 5000) % 30000);
    const ScopedVariable given("HARNESS_DISPLAYS", std::to_string(first) + "-" + std::to_string(first + 1));
    const DisplayClaim other = DisplayClaim::of(first);
    ASSERT_TRUE(other.held()) << "another process holds :" << first;
    // From either end of the range: servers start at a random number of it.
    for (int i = 0; i < 4; ++i) {
        const auto server = chosenDisplayServer().start();
        EXPECT_EQ(server->display(), ":" + std::to_string(first + 1)) << "started on the claimed :" << first;
    }
}

// The suites run on the row HARNESS_DISPLAY_SERVER names, and refuse a name
// without a row, naming the rows.
TEST(ChosenDisplayServer, IsTheRowNamedOrTheFirst)
{
    for (const DisplayServerRow& row : displayServers()) {
        const ScopedVariable given("HARNESS_DISPLAY_SERVER", row.name);
        EXPECT_EQ(chosenDisplayServer().name, row.name);
    }
    {
        const ScopedVariable given("HARNESS_DISPLAY_SERVER", "");
        EXPECT_EQ(chosenDisplayServer().name, displayServers().front().name);
    }
    const ScopedVariable given("HARNESS_DISPLAY_SERVER", "no-such-server");
    try {
        chosenDisplayServer();
        ADD_FAILURE() << "a row was chosen for no-such-server";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("no display server named \"no-such-server\" in "
                                             "kit/check/harness/display_servers.txt; its rows: " +
                                             displayServers().front().name),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
