// An independent witness of what the program asks of OpenGL and GLX: sessions
// recorded with apitrace and read back call by call.
// - The window's configuration: the attributes the toolkit asks
//   glXChooseFBConfig for must be exactly a double-buffered RGBA window: any
//   other buffer (alpha, depth, stencil, accumulation, multisample, stereo,
//   auxiliary, sRGB) or unknown attribute fails by name. The request, not the
//   configuration chosen, since the toolkit drops a multisample request that no
//   configuration matches.
// - The frames of a session (start, a quiet second, one resize, close): each
//   must be exactly the program's own sequence, with the toolkit's calls where
//   the toolkit makes them, as freeglut and GLU make them for those calls
//   alone (toolkit_calls.cpp, traced too), and frames come for the start-up
//   and the resize alone. This sees what no pixel shows, such as the colour
//   being set before the raster position.
#include "menu_fixture.h"
#include "tests_settings.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace menu;

struct Call {
    std::string name;
    std::string arguments;
};

// apitrace's dump, one call a line: "glClear(mask = GL_COLOR_BUFFER_BIT)".
std::vector<Call> readTrace(const std::string& trace)
{
    std::vector<Call> calls;
    std::istringstream lines(runToEnd({APITRACE, "dump", "--color=never", "--call-nos=no", trace}));
    const std::regex call(R"(^(\w+)\((.*)\)( = .*)?$)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, call)) {
            calls.push_back({m[1], m[2]});
        }
    }
    return calls;
}

// What freeglut and GLU call for each call the menu makes through them, as
// toolkit-calls traced makes them (kit/check/tests/menu/toolkit_calls.cpp): gluOrtho2D's
// calls; glutBitmapString's around its glyphs, a bitmap each; glutSwapBuffers's.
struct ToolkitCalls {
    std::vector<Call> ortho;
    std::vector<Call> beforeGlyphs;
    std::vector<Call> afterGlyphs;
    std::vector<Call> swap;
};

// One frame as the program draws it, with the toolkit's calls where the
// toolkit makes them, and for each call the part of the frame it draws, for
// messages. "*" matches any arguments, which for glBitmap are checked apart.
struct ExpectedFrame {
    std::vector<Call> calls;
    std::vector<std::string> parts;  // one for each call
};

// An OpenGL value as apitrace writes it: 1, 0.5, 250.
std::string value(double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

// A colour's red, green and blue as OpenGL takes them, from 0 to 1.
std::string rgb(std::uint32_t colour)
{
    return "red = " + value((colour >> 16) / 255.0) + ", green = " + value(((colour >> 8) & 0xff) / 255.0) +
           ", blue = " + value((colour & 0xff) / 255.0);
}

ExpectedFrame expectedSequence(const ToolkitCalls& toolkit)
{
    ExpectedFrame frame;
    const auto add = [&](const std::string& part, const std::vector<Call>& calls) {
        frame.calls.insert(frame.calls.end(), calls.begin(), calls.end());
        frame.parts.insert(frame.parts.end(), calls.size(), part);
    };
    add("the frame's set-up", {{"glClearColor", rgb(mainMenu.background) + ", alpha = 1"},
                               {"glClear", "mask = GL_COLOR_BUFFER_BIT"},
                               {"glMatrixMode", "mode = GL_PROJECTION"},
                               {"glLoadIdentity", ""}});
    add("the frame's set-up (gluOrtho2D)", toolkit.ortho);
    add("the frame's set-up", {{"glMatrixMode", "mode = GL_MODELVIEW"}, {"glColor3f", rgb(mainMenu.text)}});
    for (const Label& label : mainMenu.labels) {
        std::vector<Call> calls = {{"glRasterPos2f", "x = " + value(label.x) + ", y = " + value(label.y)}};
        calls.insert(calls.end(), toolkit.beforeGlyphs.begin(), toolkit.beforeGlyphs.end());
        // A glyph a letter, as the program draws it in Latin-1.
        calls.insert(calls.end(), harness::latin1Of(label.text).size(), Call{"glBitmap", "*"});
        calls.insert(calls.end(), toolkit.afterGlyphs.begin(), toolkit.afterGlyphs.end());
        add("label \"" + label.text + "\"", calls);
    }
    add("the swap", toolkit.swap);
    return frame;
}

std::string show(const std::vector<Call>& calls, size_t from, size_t to)
{
    std::string text;
    for (size_t i = from; i < std::min(to, calls.size()); ++i) {
        text += "  " + calls[i].name + "(" + calls[i].arguments + ")\n";
    }
    return text;
}

class Traced : public Menu {
protected:
    // Launches the program under apitrace and waits for its window, watched.
    // Not start(), which moves the window wholly on screen (exposing its edge,
    // which the toolkit answers with a frame) and forces a redraw: the frames
    // here come from what the test does alone, seen through Damage, since the
    // pixels are the other tests' business.
    void launchTraced()
    {
        launcher.command = {APITRACE, "trace", "--api", "gl", "--output", trace};
        launch();
        window = waitForWindowOf(*desktop, *program, title, milliseconds(20000));
        desktop->watch(window);
    }

    // Closes the window, expects a clean exit, and reads the trace. Closed
    // here, not by TearDown: the tracer prints lines of its own.
    std::vector<Call> closeAndReadTrace()
    {
        ended = true;
        desktop->close(window);
        const auto status = program->waitExit(launcher.exitTimeout);
        EXPECT_TRUE(status) << "still running after its window was closed";
        if (status) {
            EXPECT_TRUE(exitedWith0(*status)) << describeStatus(*status);
        }
        std::istringstream printed(program->output());
        for (std::string line; std::getline(printed, line);) {
            EXPECT_EQ(line.rfind("apitrace: ", 0), 0U) << "the program printed: " << line;
        }
        return readTrace(trace);
    }

    // What the toolkit calls for the menu's calls through it: toolkit-calls,
    // traced on the test's display. Fails the test, saying what it saw, when
    // the markers do not part the trace into its four parts, or when
    // glutBitmapString is not its own calls around a bitmap a glyph.
    ToolkitCalls toolkitCalls()
    {
        const std::string traced = outputPath(testName() + "-toolkit-" + std::to_string(getpid()) + ".trace");
        runToEnd({APITRACE, "trace", "--api", "gl", "--output", traced, TOOLKIT_CALLS}, {"DISPLAY=" + display()});
        // The calls between markers; a GLX call's arguments are its display's and window's.
        std::vector<std::vector<Call>> parts;
        for (const Call& c : readTrace(traced)) {
            if (c.name == "glFinish") {
                parts.emplace_back();
            } else if (!parts.empty()) {
                parts.back().push_back(c.name.rfind("glX", 0) == 0 ? Call{c.name, "*"} : c);
            }
        }
        ToolkitCalls toolkit;
        if (parts.size() < 4) {
            ADD_FAILURE() << "toolkit-calls' trace holds " << parts.size()
                          << " parts between glFinish markers, not 4: " << traced;
            return toolkit;
        }
        const auto isGlyph = [](const Call& c) { return c.name == "glBitmap"; };
        const std::vector<Call>& one = parts[1];
        const auto first = std::find_if(one.begin(), one.end(), isGlyph);
        const auto after = std::find_if_not(first, one.end(), isGlyph);
        toolkit = {parts[0], {one.begin(), first}, {after, one.end()}, parts[3]};
        std::vector<Call> two = toolkit.beforeGlyphs;
        two.insert(two.end(), 2, Call{"glBitmap", ""});
        two.insert(two.end(), toolkit.afterGlyphs.begin(), toolkit.afterGlyphs.end());
        const bool asDrawn = after - first == 1 && parts[2].size() == two.size() &&
                             std::equal(two.begin(), two.end(), parts[2].begin(), [](const Call& a, const Call& b) {
                                 return a.name == b.name && (a.name == "glBitmap" || a.arguments == b.arguments);
                             });
        EXPECT_TRUE(asDrawn) << "freeglut's glutBitmapString is not its calls around a glBitmap a glyph:\n"
                             << "one glyph:\n"
                             << show(one, 0, one.size()) << "two glyphs:\n"
                             << show(parts[2], 0, parts[2].size());
        return toolkit;
    }

    const std::string trace = outputPath(testName() + "-" + std::to_string(getpid()) + ".trace");
};

// The attributes of glXChooseFBConfig's list, "{GLX_RED_SIZE, 1, ..., 0}", by name.
std::map<std::string, std::string> frameBufferAttributes(const std::string& arguments)
{
    std::smatch m;
    std::map<std::string, std::string> attributes;
    if (!std::regex_search(arguments, m, std::regex(R"(attribList = \{([^}]*)\})"))) {
        ADD_FAILURE() << "no attribute list in glXChooseFBConfig(" << arguments << ")";
        return attributes;
    }
    std::istringstream items(m[1].str());
    for (std::string name, value;
         std::getline(items >> std::ws, name, ',') && name != "0" && std::getline(items >> std::ws, value, ',');) {
        attributes[name] = value;
    }
    return attributes;
}

TEST_F(Traced, AsksForADoubleBufferedRgbaWindowAndNoOtherBuffer)
{
    launchTraced();
    const std::vector<Call> calls = closeAndReadTrace();

    // What a display mode flag adds to the request: of all of these, only
    // double buffering and RGB colour may be asked for, and any attribute the
    // list does not know fails too, by its name.
    const std::map<std::string, std::string> buffers = {
        {"GLX_ALPHA_SIZE", "an alpha channel (GLUT_ALPHA)"},
        {"GLX_DEPTH_SIZE", "a depth buffer (GLUT_DEPTH)"},
        {"GLX_STENCIL_SIZE", "a stencil buffer (GLUT_STENCIL)"},
        {"GLX_ACCUM_RED_SIZE", "an accumulation buffer (GLUT_ACCUM)"},
        {"GLX_ACCUM_GREEN_SIZE", "an accumulation buffer (GLUT_ACCUM)"},
        {"GLX_ACCUM_BLUE_SIZE", "an accumulation buffer (GLUT_ACCUM)"},
        {"GLX_ACCUM_ALPHA_SIZE", "an accumulation buffer (GLUT_ACCUM)"},
        {"GLX_SAMPLE_BUFFERS", "a multisample buffer (GLUT_MULTISAMPLE)"},
        {"GLX_SAMPLES", "a multisample buffer (GLUT_MULTISAMPLE)"},
        {"GLX_STEREO", "stereo buffers (GLUT_STEREO)"},
        {"GLX_AUX_BUFFERS", "auxiliary buffers (GLUT_AUX)"},
        {"GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB", "an sRGB framebuffer (GLUT_SRGB)"}};
    const std::set<std::string> asked = {"GLX_DOUBLEBUFFER", "GLX_RED_SIZE", "GLX_GREEN_SIZE", "GLX_BLUE_SIZE"};
    int requests = 0;
    for (const Call& call : calls) {
        if (call.name != "glXChooseFBConfig") {
            continue;
        }
        ++requests;
        const auto attributes = frameBufferAttributes(call.arguments);
        const auto has = [&](const std::string& name) {
            const auto found = attributes.find(name);
            return found != attributes.end() && found->second != "0" && found->second != "False";
        };
        const std::string request =
            "request " + std::to_string(requests) + ", glXChooseFBConfig(" + call.arguments + ")";
        EXPECT_TRUE(has("GLX_DOUBLEBUFFER")) << "asks for a single-buffered window, not GLUT_DOUBLE: " << request;
        EXPECT_TRUE(has("GLX_RED_SIZE") && has("GLX_GREEN_SIZE") && has("GLX_BLUE_SIZE"))
            << "asks for no RGB colour, not GLUT_RGB: " << request;
        for (const auto& [name, given] : attributes) {
            if (asked.count(name) != 0 || (name == "GLX_RENDER_TYPE" && given == "GLX_RGBA_BIT")) {
                continue;
            }
            if (name == "GLX_RENDER_TYPE") {
                ADD_FAILURE() << "asks for colour-index rendering, not GLUT_RGB: " << request;
            } else if (has(name)) {
                const auto buffer = buffers.find(name);
                ADD_FAILURE() << "asks for "
                              << (buffer != buffers.end() ? buffer->second : "what GLUT_DOUBLE | GLUT_RGB does not")
                              << " with " << name << " = " << given << ": " << request;
            }
        }
    }
    EXPECT_GE(requests, 1) << "the toolkit never called glXChooseFBConfig; the trace is " << trace;
}

// What differs first between the calls from `at` and the expected frame,
// frame number `frame`: a call of another name or other arguments, or a glyph
// bitmap that is not as high as the font's rows or does not advance by its
// width; nothing when the frame is the program's own.
std::optional<std::string> tracedFrameDifference(const std::vector<Call>& calls, size_t at,
                                                 const ExpectedFrame& expected, int glyphRows, int frame)
{
    const std::vector<Call>& frameCalls = expected.calls;
    for (size_t i = 0; i < frameCalls.size(); ++i) {
        const Call& seen = at + i < calls.size() ? calls[at + i] : Call{"(end of trace)", ""};
        const Call& wanted = frameCalls[i];
        std::ostringstream says;
        says << "frame " << frame << ", " << expected.parts[i];
        if (seen.name != wanted.name || (wanted.arguments != "*" && seen.arguments != wanted.arguments)) {
            says << " (call " << i + 1 << "): expected " << wanted.name << "(" << wanted.arguments << "), seen "
                 << seen.name << "(" << seen.arguments << ")\n"
                 << "the frame as traced:\n"
                 << show(calls, at, at + frameCalls.size());
            return says.str();
        }
        // One bitmap per character, each as wide as it advances the raster position.
        std::smatch m;
        if (seen.name == "glBitmap" &&
            !(std::regex_search(seen.arguments, m,
                                std::regex(R"(width = (\d+), height = (\d+), .*xmove = (\d+), ymove = 0)")) &&
              m[1] == m[3] && m[2] == std::to_string(glyphRows))) {
            says << ": a glyph bitmap not " << glyphRows << " rows high (" << mainMenu.font
                 << "), or not advancing by its width: " << seen.arguments;
            return says.str();
        }
    }
    return std::nullopt;
}

TEST_F(Traced, EveryFrameIsTheProgramsOwnSequenceAndOnlyWhenAsked)
{
    launchTraced();
    ASSERT_TRUE(desktop->waitForFrame()) << "no frame at start-up";
    ASSERT_TRUE(desktop->waitForNoFrame(milliseconds(250))) << "still drawing after start-up";
    EXPECT_FALSE(desktop->waitForFrame(milliseconds(1000))) << "drew a frame nobody asked for";
    desktop->forgetFrames();
    desktop->resize(window, 1280, 960);
    ASSERT_TRUE(desktop->waitForFrame()) << "no frame after the resize";
    ASSERT_TRUE(desktop->waitForNoFrame(milliseconds(250))) << "still drawing after the resize";

    const int glyphRows = bitmapHeight(display(), mainMenu.font);
    const std::vector<Call> calls = closeAndReadTrace();
    const ExpectedFrame expected = expectedSequence(toolkitCalls());
    const std::vector<Call>& frame = expected.calls;
    int frames = 0;  // numbers the frames for messages
    int framesAtStart = 0;
    int framesResized = 0;
    bool resized = false;
    size_t at = 0;
    while (at < calls.size() && !HasFailure()) {
        // Before a frame, only the toolkit's: creating and binding the context
        // (glX*) at start-up, and the viewport it sets on every resize.
        const auto begins = std::find_if(calls.begin() + static_cast<long>(at), calls.end(),
                                         [](const Call& c) { return c.name == "glClearColor"; });
        for (auto c = calls.begin() + static_cast<long>(at); c != begins; ++c) {
            resized = resized ||
                      (c->name == "glViewport" && c->arguments.find("width = 1280, height = 960") != std::string::npos);
            EXPECT_TRUE(c->name.rfind("glX", 0) == 0 || c->name == "glViewport")
                << "between frames, a call that is neither the toolkit's context set-up nor its viewport: " << c->name
                << "(" << c->arguments << ")";
        }
        if (begins == calls.end()) {
            break;
        }
        at = static_cast<size_t>(begins - calls.begin());
        ++frames;
        ++(resized ? framesResized : framesAtStart);
        if (const auto difference = tracedFrameDifference(calls, at, expected, glyphRows, frames)) {
            ADD_FAILURE() << *difference;
        }
        at += frame.size();
    }
    // freeglut answers the events of one showing, or of one resize, with one
    // frame when they reach it in one turn of its loop, and with two when they
    // land in separate turns, as on a loaded machine (seen on two cores: two
    // and two). None comes in between: Damage saw no frame in the quiet second.
    if (HasFailure()) {
        return;  // the frames were not read to the end: their numbers would mislead
    }
    EXPECT_TRUE(framesAtStart == 1 || framesAtStart == 2)
        << framesAtStart << " frames at start-up; the trace is " << trace;
    EXPECT_TRUE(framesResized == 1 || framesResized == 2)
        << framesResized << " frames for the resize; the trace is " << trace;
}

}  // namespace
