#!/usr/bin/python3
"""The benchmark's web runs: one headless Chromium (kit/check/harness/devtools.py) with
a tab of 640x480, told a page's URL at a time on the socket it is given, a
line each; for each it answers with the milliseconds from the page's
navigation to its first lit frame, as the page itself reads them
(performance.now() once the frame is drawn), a tab, and the attributes of
the WebGL context it drew into (getContextAttributes(), as JSON with its
keys in order), or "error: WHY".
Between two pages the tab goes back to about:blank, so that the page before
never costs the next one its unload.

In firefox, the engine is Firefox ESR, driven through WebDriver BiDi on an
Xvfb of its own (kit/check/harness/bidi.py), and the tab's viewport is 640x480.

  web_first_frame.py LIB_SH SOCKET_FD [firefox]
"""
import json
import os
import socket
import sys

# The harness's modules, imported from the source tree, leave no compiled
# copies in it (__pycache__), which would make the tree differ from its commit.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check", "harness"))
from bidi import Firefox  # noqa: E402
from devtools import Browser  # noqa: E402

# Before the page's own scripts: after each animation frame callback, one
# pixel of the WebGL canvas is read back, which waits for all the drawing to
# be done, and the time taken; then the whole canvas, in the same task, before
# the browser composites and clears it, untimed, as its cost is the reader's,
# not the page's. The first frame with a lit pixel counts.
FIRST_FRAME = """
(() => {
  let gl = null;
  let seen = false;
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const context = getContext.apply(this, args);
    if (context && context.readPixels) gl = context;
    return context;
  };
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    callback(time);
    if (seen || !gl) return;
    const pixel = new Uint8Array(4);
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    const drawn = performance.now();
    const pixels = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
    gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i] | pixels[i + 1] | pixels[i + 2]) {
        seen = true;
        benchFirstFrame(JSON.stringify({ drawn, context: gl.getContextAttributes() }));
        return;
      }
    }
  });
})();
"""


def first_frame_ms(browser, url):
    browser.send("Page.navigate", {"url": url})
    try:
        called = browser.wait_event("Runtime.bindingCalled", 10, lambda p: p.get("name") == "benchFirstFrame")
    except RuntimeError:
        called = None
    browser.send("Page.navigate", {"url": "about:blank"})
    browser.wait_event("Page.frameNavigated", 10, lambda p: p["frame"].get("url") == "about:blank")
    if called is None:
        raise RuntimeError("lit no pixel within 10 s of its navigation")
    return json.loads(called["payload"])


def firefox_first_frame_ms(firefox, url):
    firefox.events.clear()
    firefox.send("browsingContext.navigate", {"context": firefox.context, "url": url, "wait": "none"})
    try:
        called = firefox.wait_event("script.message", 10, lambda p: p.get("channel") == "benchFirstFrame")
    except RuntimeError:
        called = None
    firefox.send("browsingContext.navigate", {"context": firefox.context, "url": "about:blank", "wait": "complete"})
    if called is None:
        raise RuntimeError("lit no pixel within 10 s of its navigation")
    return json.loads(called["data"]["value"])


def main():
    lib_sh, fd = sys.argv[1], int(sys.argv[2])
    engine = sys.argv[3] if len(sys.argv) > 3 else "chromium"
    channel = socket.socket(fileno=fd)
    requests = channel.makefile("r")
    answers = channel.makefile("w")
    if engine == "firefox":
        browser = Firefox(640, 480)
        # The same script, its binding a channel of the protocol's.
        browser.send("script.addPreloadScript", {"functionDeclaration": "(benchFirstFrame) => {" + FIRST_FRAME + "}",
                                                 "arguments": [{"type": "channel", "value": {"channel": "benchFirstFrame"}}]})
        browser.send("session.subscribe", {"events": ["script.message"]})
        first_frame = firefox_first_frame_ms
    else:
        browser = Browser(lib_sh, [])
        browser.open_tab(640, 480)
        browser.send("Runtime.enable")
        browser.send("Runtime.addBinding", {"name": "benchFirstFrame"})
        browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": FIRST_FRAME})
        first_frame = first_frame_ms
    try:
        for line in requests:
            try:
                frame = first_frame(browser, line.strip())
                answers.write("%.3f\t%s\n" % (frame["drawn"], json.dumps(frame["context"], sort_keys=True)))
            except RuntimeError as e:
                answers.write("error: %s: %s\n" % (line.strip(), e))
            answers.flush()
    finally:
        browser.close()


if __name__ == "__main__":
    main()
