// The fixture's promises. A program that ends leaving its window behind
// fails the close. An X error that a test's own request causes fails
// that test, naming the request, at the fixture's next sync or in its
// TearDown; the window search's expected errors fail nothing, and hide no
// other error. The labels' placements follow the stretch rule, and a wrong
// frame is told in the words of its screen, the menu's or another's.
#include "font_reference.h"
#include "menu_fixture.h"
#include "tests_settings.h"

#include <gtest/gtest-spi.h>

#include <iomanip>
#include <sstream>

namespace {

using namespace menu;

// A window id that was the desktop's own and is gone, so that a request on it fails.
Window goneWindow(Display* dpy)
{
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(dpy, w);
    return w;
}

// A window of the desktop's own, titled (in UTF-8) and mapped. It names
// itself as freeglut does, in X's STRING: Latin-1.
Window shownWindow(Display* dpy, const std::string& title)
{
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XStoreName(dpy, w, harness::latin1Of(title).c_str());
    XMapWindow(dpy, w);
    return w;
}

std::string hexId(unsigned long id)
{
    std::ostringstream s;
    s << "0x" << std::hex << id;
    return s.str();
}

struct Mistake {
    const char* name;
    // Makes a request that fails, the gone window at hand; returns what the failure must say.
    std::string (*make)(Display*, Window gone);
};

// A failing case names its request, not the row's bytes.
void PrintTo(const Mistake& mistake, std::ostream* out)
{
    *out << mistake.name;
}

class XErrorOfTheTest : public Menu, public ::testing::WithParamInterface<Mistake> {};

TEST_P(XErrorOfTheTest, FailsItAtTheNextSyncNamingTheRequest)
{
    desktop = std::make_unique<Desktop>(display());
    Display* const dpy = desktop->display();
    const std::string failure = GetParam().make(dpy, goneWindow(dpy));
    EXPECT_NONFATAL_FAILURE(sync(), failure);
    EXPECT_TRUE(desktop->takeXErrors().empty()) << "an error reported twice";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, XErrorOfTheTest,
    ::testing::Values(
        Mistake{
            "core",
            [](Display* dpy, Window gone) {
                XMapWindow(dpy, gone);
                return "BadWindow (invalid Window parameter) for request X_MapWindow (major 8, minor 0) on resource " +
                       hexId(gone);
            }},
        // An extension's request, named from its opcode, which the server chooses.
        Mistake{"extension",
                [](Display* dpy, Window gone) {
                    int opcode = 0;
                    int firstEvent = 0;
                    int firstError = 0;
                    XQueryExtension(dpy, "DAMAGE", &opcode, &firstEvent, &firstError);
                    XDamageCreate(dpy, gone, XDamageReportNonEmpty);
                    return "BadDrawable (invalid Pixmap or Window parameter) for request XDamageCreate (major " +
                           std::to_string(opcode) + ", minor 1) on resource " + hexId(gone);
                }},
        Mistake{"unknown_atom",
                [](Display* dpy, Window) {
                    const Atom unknown = 0x7fffffff;
                    XDeleteProperty(dpy, DefaultRootWindow(dpy), unknown);
                    return "BadAtom (invalid Atom parameter) for request X_DeleteProperty (major 19, minor 0) on "
                           "resource " +
                           hexId(unknown);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, AnXErrorNoSyncReportedFailsTheTestInTearDown)
{
    desktop = std::make_unique<Desktop>(display());
    const Window gone = goneWindow(desktop->display());
    XMapWindow(desktop->display(), gone);
    EXPECT_NONFATAL_FAILURE(TearDown(), "for request X_MapWindow (major 8, minor 0) on resource " + hexId(gone));
}

TEST_F(Menu, TheWindowSearchHidesNoErrorOfTheRequestsBeforeIt)
{
    desktop = std::make_unique<Desktop>(display());
    Display* const dpy = desktop->display();
    const Window shown = shownWindow(dpy, "shown");
    const Window gone = goneWindow(dpy);
    // Still in the output buffer when the search starts: a BadWindow, but not the search's.
    XMapWindow(dpy, gone);
    EXPECT_EQ(desktop->waitForWindows("shown"), std::vector<Window>{shown});
    EXPECT_NONFATAL_FAILURE(sync(), "BadWindow (invalid Window parameter) for request X_MapWindow");
}

TEST_F(Menu, TheWindowSearchHidesNoErrorOfTheRequestsAfterIt)
{
    desktop = std::make_unique<Desktop>(display());
    Display* const dpy = desktop->display();
    const Window shown = shownWindow(dpy, "shown");
    EXPECT_EQ(desktop->waitForWindows("shown"), std::vector<Window>{shown});
    // The exemption ends with the search: a BadWindow now is the test's own.
    XMapWindow(dpy, goneWindow(dpy));
    EXPECT_NONFATAL_FAILURE(sync(), "BadWindow (invalid Window parameter) for request X_MapWindow");
}

// The kinds of X error a window search might meet amid its own requests,
// each made by a request that needs no reply: every one but BadWindow, a
// window that went while the search looked at it, is the desktop's to report.
struct ErrorAmidTheSearch {
    const char* name;
    void (*make)(Display*, Window gone);
    const char* recorded;  // what the error recorded says; empty: none is recorded
};

void PrintTo(const ErrorAmidTheSearch& kind, std::ostream* out)
{
    *out << kind.name;
}

const Window unknownId = 0x7fffffff;

const ErrorAmidTheSearch errorsAmidTheSearch[] = {
    {"BadWindow", [](Display* dpy, Window gone) { XMapWindow(dpy, gone); }, ""},
    {"BadAtom", [](Display* dpy, Window) { XDeleteProperty(dpy, DefaultRootWindow(dpy), unknownId); },
     "BadAtom (invalid Atom parameter) for request X_DeleteProperty"},
    {"BadDrawable",
     [](Display* dpy, Window) {
         XCopyArea(dpy, unknownId, DefaultRootWindow(dpy), DefaultGC(dpy, DefaultScreen(dpy)), 0, 0, 1, 1, 0, 0);
     },
     "BadDrawable (invalid Pixmap or Window parameter) for request X_CopyArea"},
    {"BadMatch",
     [](Display* dpy, Window) {
         // A one-bit pixmap copied onto the deeper root window.
         const Pixmap bitmap = XCreatePixmap(dpy, DefaultRootWindow(dpy), 1, 1, 1);
         XCopyArea(dpy, bitmap, DefaultRootWindow(dpy), DefaultGC(dpy, DefaultScreen(dpy)), 0, 0, 1, 1, 0, 0);
         XFreePixmap(dpy, bitmap);
     },
     "BadMatch (invalid parameter attributes) for request X_CopyArea"},
    {"BadValue", [](Display* dpy, Window) { XCreatePixmap(dpy, DefaultRootWindow(dpy), 1, 1, 13); },
     "BadValue (integer parameter out of range for operation) for request X_CreatePixmap"},
    {"BadPixmap", [](Display* dpy, Window) { XFreePixmap(dpy, unknownId); },
     "BadPixmap (invalid Pixmap parameter) for request X_FreePixmap"},
    {"BadColor", [](Display* dpy, Window) { XFreeColormap(dpy, unknownId); },
     "BadColor (invalid Colormap parameter) for request X_FreeColormap"},
    {"BadFont", [](Display* dpy, Window) { XUnloadFont(dpy, unknownId); },
     "BadFont (invalid Font parameter) for request X_CloseFont"},
    {"BadCursor", [](Display* dpy, Window) { XFreeCursor(dpy, unknownId); },
     "BadCursor (invalid Cursor parameter) for request X_FreeCursor"},
};

// Xlib calls this after the search's first request; it makes the row's error, once.
const ErrorAmidTheSearch* pendingError = nullptr;
Window pendingGone = None;

int makeThePendingErrorOnce(Display* dpy)
{
    XSetAfterFunction(dpy, nullptr);
    pendingError->make(dpy, pendingGone);
    return 0;
}

class ErrorDuringTheWindowSearch : public Menu, public ::testing::WithParamInterface<ErrorAmidTheSearch> {};

TEST_P(ErrorDuringTheWindowSearch, IsHiddenOnlyWhenItIsBadWindow)
{
    desktop = std::make_unique<Desktop>(display());
    Display* const dpy = desktop->display();
    const Window shown = shownWindow(dpy, "shown");
    pendingGone = goneWindow(dpy);
    sync();
    pendingError = &GetParam();
    XSetAfterFunction(dpy, makeThePendingErrorOnce);
    EXPECT_EQ(desktop->waitForWindows("shown"), std::vector<Window>{shown});
    XSetAfterFunction(dpy, nullptr);
    // Taken without a sync: what came in during the search.
    const std::vector<XError> errors = desktop->takeXErrors();
    const std::string recorded = GetParam().recorded;
    if (recorded.empty()) {
        EXPECT_TRUE(errors.empty()) << "the search's " << GetParam().name << " was recorded: " << describe(errors[0]);
    } else {
        ASSERT_EQ(errors.size(), 1U) << "the search's " << GetParam().name << " was hidden or never made";
        EXPECT_NE(describe(errors[0]).find(recorded), std::string::npos) << describe(errors[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ErrorDuringTheWindowSearch, ::testing::ValuesIn(errorsAmidTheSearch),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, AWindowOfAnotherTitleEndsTheProgramsWindowSearchAtOnceNamingBoth)
{
    desktop = std::make_unique<Desktop>(display());
    const std::string another = "Not " + title;
    const Window other = shownWindow(desktop->display(), another);
    const Window wanted = shownWindow(desktop->display(), title);
    // Both there: the one wanted is found, whatever else is mapped.
    EXPECT_EQ(desktop->waitForWindows(title, milliseconds(5000), true), std::vector<Window>{wanted});
    XDestroyWindow(desktop->display(), wanted);
    const auto started = Clock::now();
    try {
        (void)desktop->waitForWindows(title, milliseconds(5000), true);
        ADD_FAILURE() << "found a window titled \"" << title << "\" where only \"" << another << "\" is mapped";
    } catch (const AnotherTitle& e) {
        EXPECT_EQ(e.what(),
                  "a window titled \"" + another + "\" was mapped, where one titled \"" + title + "\" was expected");
    }
    // At once: well before the timeout, which only a missing window waits for.
    EXPECT_LT(std::chrono::duration_cast<milliseconds>(Clock::now() - started).count(), 2500);
    XDestroyWindow(desktop->display(), other);
    sync();
}

// A program that ends when its window is closed, but whose window stays on
// the X server (kept by its close-down mode), fails the close's check.
TEST_F(Menu, AProgramThatEndsLeavingItsWindowBehindFailsTheClose)
{
    binary = WINDOW_LEFT_BEHIND;
    launch({title});
    window = waitForWindowOf(*desktop, *program, title, launcher.startTimeout);
    EXPECT_NONFATAL_FAILURE(closeAndExpectCleanExit(), "the program ended, but its window stayed on the X server");
}

// A missed time limit is told beside what the floor took: a time, on this
// machine, now.
TEST_F(Menu, AMissedTimeLimitIsToldBesideTheFloorsTime)
{
    const auto lost = chosenDisplayServer().start();
    for (const std::string& told : {floorsClose(), floorsEnd(*lost, true)}) {
        const std::string took = " just after, took ";
        const auto at = told.find(took);
        ASSERT_NE(at, std::string::npos) << told;
        const std::string rest = told.substr(at + took.size());
        const size_t digits = rest.find_first_not_of("0123456789");
        EXPECT_TRUE(digits > 0 && digits != std::string::npos && rest.compare(digits, 10, " ms to end") == 0) << told;
    }
}

// The stretch rule, on the examples of the layout: at the first size one canvas
// unit is one pixel; at twice the size, twice as far; between pixels, the one
// the position falls in.
struct Stretched {
    int x;
    int y;
    int width;
    int height;
    Placement expected;
};

TEST(StretchRule, PlacesACanvasPositionInProportionToTheWindow)
{
    const Stretched examples[] = {
        {250, 400, 640, 480, {250, 80}},
        {250, 300, 640, 480, {250, 180}},
        {250, 200, 640, 480, {250, 280}},
        {250, 400, 1280, 960, {500, 160}},
        {250, 300, 1280, 960, {500, 360}},
        {250, 200, 1280, 960, {500, 560}},
        {250, 400, 320, 48, {125, 8}},
        {250, 200, 960, 720, {375, 420}},
        {250, 400, 999, 701, {390, 117}},
        {0, 0, 640, 480, {0, 480}},
        {640, 480, 100, 100, {100, 0}},
        // x 273.83, y 435.83, 326.88 and 217.92 up from the bottom: rounded down, not to the nearest.
        {250, 400, 701, 523, {273, 88}},
        {250, 300, 701, 523, {273, 197}},
        {250, 200, 701, 523, {273, 306}}};
    for (const Stretched& e : examples) {
        const Placement p = placementOf(e.x, e.y, e.width, e.height);
        EXPECT_TRUE(p.left == e.expected.left && p.baselineFromTop == e.expected.baselineFromTop)
            << "(" << e.x << ", " << e.y << ") at " << e.width << "x" << e.height << ": expected x " << e.expected.left
            << ", baseline " << e.expected.baselineFromTop << " from the top; the rule gives x " << p.left
            << ", baseline " << p.baselineFromTop;
    }
}

// A screen's words for a wrong frame: a change inside one label's box names
// the screen and that label alone, one outside every box names the
// background, and a frame of another size says so before anything else. For
// the menu, and for a screen that is not the menu, in another font and
// colours, as a game's next screen would be.
const ScreenTable pauseScreen = {"the pause screen",
                                 {{"Paused", 270, 260}, {"Press any key", 230, 200}},
                                 "GLUT_BITMAP_TIMES_ROMAN_24",
                                 0x101030,
                                 0xffd700};

}  // namespace

namespace menu {
// A failing case names its screen rather than the row's address.
void PrintTo(const ScreenTable* screen, std::ostream* out)
{
    *out << screen->name;
}
}  // namespace menu

namespace {

using namespace menu;

class ScreenDifference : public Menu, public ::testing::WithParamInterface<const ScreenTable*> {
protected:
    static const ScreenTable& screen() { return *GetParam(); }

    void SetUp() override { expected = expectedFrame(screen(), 640, 480); }

    Image expected;
};

TEST_P(ScreenDifference, NamesTheScreenAndTheLabelWhoseBoxDiffersOrTheBackground)
{
    EXPECT_EQ(frameDifference(drawn(screen()), expected, expected), "");
    for (const Label& label : screen().labels) {
        const Box box = boxOf(screen(), label, 640, 480);
        Image seen = expected;
        seen.at(box.right, box.bottom) ^= 0x000001;
        const std::string says = frameDifference(drawn(screen()), expected, seen);
        EXPECT_NE(says.find(screen().name + ": label \"" + label.text + "\" differs at 640x480"), std::string::npos)
            << says;
        EXPECT_NE(says.find("; 1 pixels differ in its box"), std::string::npos) << says;
        EXPECT_EQ(says.find("background"), std::string::npos) << says;
        for (const Label& other : screen().labels) {
            EXPECT_TRUE(&other == &label || says.find("\"" + other.text + "\"") == std::string::npos) << says;
        }
    }
    Image seen = expected;
    seen.at(0, 0) = 0xff0000;
    seen.at(639, 479) = 0x00ff00;
    EXPECT_EQ(frameDifference(drawn(screen()), expected, seen),
              screen().name +
                  ": the background differs: 2 pixels outside the labels' boxes, within x 0-639, y 0-479\n");
}

TEST_P(ScreenDifference, IsBuiltInTheScreensColoursFromItsFontsGlyphs)
{
    // Every pixel is the background or the text colour, and no more pixels
    // are the text's than the labels' glyphs light.
    long lit = 0;
    for (const Label& label : screen().labels) {
        lit += static_cast<long>(drawn(screen()).glyphs.at(label.text).size());
    }
    long textPixels = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            ASSERT_TRUE(expected.at(x, y) == screen().background || expected.at(x, y) == screen().text)
                << "pixel " << x << "," << y;
            textPixels += expected.at(x, y) == screen().text ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 0);
    EXPECT_LE(textPixels, lit);  // labels may share pixels where they overlap
}

TEST_P(ScreenDifference, FailsAtTheTestsLineNamingTheScreen)
{
    Image seen = expected;
    seen.at(0, 0) ^= 0xffffff;
    ::testing::TestPartResultArray failures;
    int line = 0;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        line = __LINE__ + 1;
        expectScreenFrame(screen(), expected, seen, "planted");
    }
    ASSERT_EQ(failures.size(), 1);
    const ::testing::TestPartResult& failure = failures.GetTestPartResult(0);
    EXPECT_EQ(failure.line_number(), line);
    EXPECT_STREQ(failure.file_name(), __FILE__);
    EXPECT_NE(std::string(failure.message()).find("planted: the frame is not " + screen().name + "'s"),
              std::string::npos)
        << failure.message();
    EXPECT_NE(std::string(failure.message()).find("menu_frames.h"), std::string::npos)
        << "no trace of the harness's line:\n"
        << failure.message();
}

TEST_P(ScreenDifference, SaysFirstThatAFrameHasAnotherSize)
{
    EXPECT_EQ(frameDifference(drawn(screen()), expected, Image(641, 480)),
              "the frame is 641x480, not the window's 640x480\n");
}

TEST_P(ScreenDifference, ALabelTheFontReferenceDidNotDrawIsNamed)
{
    DrawnScreen without = drawn(screen());
    without.glyphs.erase(screen().labels.back().text);
    try {
        (void)menu::expectedFrame(without, 640, 480);
        ADD_FAILURE() << "an expected frame without the glyphs of \"" << screen().labels.back().text << "\"";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), "the font reference holds no glyphs for the label \"" + screen().labels.back().text + "\"");
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenDifference, ::testing::Values(&mainMenu, &pauseScreen),
                         [](const auto& info) { return info.param == &mainMenu ? "menu" : "pause"; });

}  // namespace
