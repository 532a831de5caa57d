// The fixture's promise about X errors: one that a test's own request causes
// fails that test, naming the request, at the fixture's next sync or in its
// TearDown; the window search's expected errors fail nothing, and hide no
// other error.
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
    const Window shown = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XStoreName(dpy, shown, "shown");
    XMapWindow(dpy, shown);
    const Window gone = goneWindow(dpy);
    // Still in the output buffer when the search starts: a BadWindow, but not the search's.
    XMapWindow(dpy, gone);
    EXPECT_EQ(desktop->waitForWindows("shown"), std::vector<Window>{shown});
    EXPECT_NONFATAL_FAILURE(sync(), "BadWindow (invalid Window parameter) for request X_MapWindow");
}

}  // namespace
