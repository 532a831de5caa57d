// Writes the web floor: a page that draws the menu's frame at 640x480 with the
// least work a browser allows, for the benchmark to measure the web build
// against. A canvas and WebGL, no emscripten runtime, with the drawing buffer
// emscripten's GLUT makes for the menu's display mode (RGB, double, neither
// depth nor multisampling), as the native floor has the menu's visual: an
// opaque canvas, whose first frame SwiftShader draws some 35 ms slower than a
// default one's. In one animation frame,
// a clear in the background colour and one scissored clear in the text colour
// per lit run of each row of the expected frame, which is built from the
// menu's table and freeglut's glyphs drawn in a private Xvfb.
//
//   web-floor-page OUTPUT.html
// Before the harness's X11 headers, whose macros clash with GoogleTest's.
#include "menu_frames.h"

#include "harness.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

using namespace harness;

namespace {

// A colour's channels as WebGL's clearColor takes them.
std::string rgb(std::uint32_t colour)
{
    std::string text;
    for (const int shift : {16, 8, 0}) {
        text += std::to_string(static_cast<float>((colour >> shift) & 0xff) / 255) + ", ";
    }
    return text + "1";
}

const char* const page = R"(<!doctype html>
<!-- Made by web-floor-page from the menu's expected frame; do not edit. -->
<html><head><meta charset="utf-8"><title>Floor</title>
<style>html, body { margin: 0; background: #000; } canvas { display: block; }</style></head>
<body><canvas id="canvas" width="@width@" height="@height@"></canvas>
<script>
// Each lit run: x, y from the bottom as WebGL counts it, width.
const runs = [@runs@];
const gl = document.getElementById("canvas").getContext("webgl",
  {antialias: false, alpha: false, depth: false, stencil: false});
requestAnimationFrame(() => {
  gl.disable(gl.SCISSOR_TEST);
  gl.clearColor(@background@);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.enable(gl.SCISSOR_TEST);
  gl.clearColor(@text@);
  for (let i = 0; i < runs.length; i += 3) {
    gl.scissor(runs[i], runs[i + 1], runs[i + 2], 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
  }
});
</script></body></html>
)";

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.html\n", argv[0]);
        return 2;
    }
    try {
        const menu::ScreenTable& screen = menu::mainMenu;
        const Xvfb xvfb;
        const menu::DrawnScreen drawn{screen, renderText(xvfb.display(), screen.font, menu::textsOf(screen))};
        const Image frame = menu::expectedFrame(drawn, menu::canvasWidth, menu::canvasHeight);

        std::string runs;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width;) {
                if (frame.at(x, y) != screen.text) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < frame.width && frame.at(x, y) == screen.text) {
                    ++x;
                }
                runs += std::to_string(start) + "," + std::to_string(frame.height - 1 - y) + "," +
                        std::to_string(x - start) + ",";
            }
        }
        std::string text = page;
        for (const auto& [name, value] : {std::pair{"@width@", std::to_string(frame.width)},
                                          {"@height@", std::to_string(frame.height)},
                                          {"@runs@", runs},
                                          {"@background@", rgb(screen.background)},
                                          {"@text@", rgb(screen.text)}}) {
            text.replace(text.find(name), std::string(name).size(), value);
        }
        std::ofstream out(argv[1]);
        out << text;
        return out ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "web-floor-page: %s\n", e.what());
        return 1;
    }
}
