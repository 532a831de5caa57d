// The fixture's promises. An X error that a test's own request causes fails
// that test, naming the request, at the fixture's next sync or in its
// TearDown; the window search's expected errors fail nothing, and hide no
// other error. The labels' placements follow the stretch rule, and a wrong
// frame is told in the menu's words.
#include "menu_fixture.h"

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

// A window of the desktop's own, titled and mapped.
Window shownWindow(Display* dpy, const char* title)
{
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XStoreName(dpy, w, title);
    XMapWindow(dpy, w);
    return w;
}

std::string hexId(unsigned long id)
{
    std::ostringstream s;
    s << "0x" << std::hex << id;
    return s.str();
}

// cppcheck does not follow GoogleTest's GetParam to the members.
struct Mistake {
    // cppcheck-suppress unusedStructMember
    const char* name;
    // Makes a request that fails, the gone window at hand; returns what the failure must say.
    // cppcheck-suppress unusedStructMember
    std::string (*make)(Display*, Window gone);
};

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
        {250, 400, 640, 480, {250, 80}},   {250, 300, 640, 480, {250, 180}},  {250, 200, 640, 480, {250, 280}},
        {250, 400, 1280, 960, {500, 160}}, {250, 300, 1280, 960, {500, 360}}, {250, 200, 1280, 960, {500, 560}},
        {250, 400, 320, 48, {125, 8}},     {250, 200, 960, 720, {375, 420}},  {250, 400, 999, 701, {390, 117}},
        {0, 0, 640, 480, {0, 480}},        {640, 480, 100, 100, {100, 0}}};
    for (const Stretched& e : examples) {
        const Placement p = placementOf(e.x, e.y, e.width, e.height);
        EXPECT_TRUE(p.left == e.expected.left && p.baselineFromTop == e.expected.baselineFromTop)
            << "(" << e.x << ", " << e.y << ") at " << e.width << "x" << e.height << ": expected x " << e.expected.left
            << ", baseline " << e.expected.baselineFromTop << " from the top; the rule gives x " << p.left
            << ", baseline " << p.baselineFromTop;
    }
}

// The menu's words for a wrong frame: a change inside one label's box names
// that label alone, one outside every box names the background, and a frame
// of another size says so before anything else.
class MenuDifference : public Menu {
protected:
    void SetUp() override
    {
        glyphs = renderText(display(), font, labelTexts());
        expected = expectedMenu(640, 480, glyphs);
    }

    Image expected;
};

TEST_F(MenuDifference, NamesTheLabelWhoseBoxDiffersOrTheBackground)
{
    EXPECT_EQ(menuDifference(expected, expected, glyphs), "");
    for (const Label& label : labels) {
        const Box box = boxOf(label, 640, 480, glyphs);
        Image seen = expected;
        seen.at(box.right, box.bottom) ^= 0x000001;
        const std::string says = menuDifference(expected, seen, glyphs);
        EXPECT_NE(says.find("label \"" + label.text + "\" differs at 640x480"), std::string::npos) << says;
        EXPECT_NE(says.find("; 1 pixels differ in its box"), std::string::npos) << says;
        EXPECT_EQ(says.find("background"), std::string::npos) << says;
        for (const Label& other : labels) {
            EXPECT_TRUE(&other == &label || says.find("\"" + other.text + "\"") == std::string::npos) << says;
        }
    }
    Image seen = expected;
    seen.at(0, 0) = 0xff0000;
    seen.at(639, 479) = 0x00ff00;
    EXPECT_EQ(menuDifference(expected, seen, glyphs),
              "the background differs: 2 pixels outside the labels' boxes, within x 0-639, y 0-479\n");
}

TEST_F(MenuDifference, SaysFirstThatAFrameHasAnotherSize)
{
    EXPECT_EQ(menuDifference(expected, Image(641, 480), glyphs), "the frame is 641x480, not the window's 640x480\n");
}

TEST_F(MenuDifference, ALabelTheFontReferenceDidNotDrawIsNamed)
{
    glyphs.erase(labels.back().text);
    try {
        (void)expectedMenu(640, 480, glyphs);
        ADD_FAILURE() << "an expected frame without the glyphs of \"" << labels.back().text << "\"";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), "the font reference holds no glyphs for the label \"" + labels.back().text + "\"");
    }
}

}  // namespace
