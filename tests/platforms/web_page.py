#!/usr/bin/python3
"""The web build's page in headless Chromium at 640x480, driven through its
DevTools protocol (harness/devtools.py), as a player's browser plays it. The page's
frames are counted by wrapping WebGL's clear before the page runs. After the
first frame, each check:
  idle    the page draws nothing in the next 3 s: no animation loop
  click   a left click below the entries draws nothing in the second after
  title=TEXT  the page's title, as the browser's tab and a jam page show it, is TEXT
Prints a line per check; exits 1 when one fails. Every wait has a deadline.

  web_page.py LIB_SH URL CHECK...
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness"))
from devtools import Browser  # noqa: E402

COUNT_DRAWS = """
window.__draws = 0;
const getContext = HTMLCanvasElement.prototype.getContext;
HTMLCanvasElement.prototype.getContext = function (...args) {
  const context = getContext.apply(this, args);
  if (context && context.clear && !context.__counted) {
    const clear = context.clear.bind(context);
    context.clear = (mask) => { window.__draws++; return clear(mask); };
    context.__counted = true;
  }
  return context;
};
"""

def draws_within(milliseconds):
    """A promise of the draws the page makes within the time, from now."""
    return "new Promise((done) => { const before = window.__draws; setTimeout(() => done(window.__draws - before), %d); })" % milliseconds


def main():
    lib_sh, url, checks = sys.argv[1], sys.argv[2], sys.argv[3:]
    browser = Browser(lib_sh, [])
    failed = False
    try:
        browser.open_tab(640, 480)
        browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": COUNT_DRAWS})
        browser.send("Page.navigate", {"url": url})
        browser.wait_event("Page.loadEventFired", 20)
        # The first frame, within a deadline.
        first = browser.evaluate("""new Promise((done, fail) => {
            const start = performance.now();
            (function look() {
              if (window.__draws > 0) done(window.__draws);
              else if (performance.now() - start > 10000) fail(new Error("no frame within 10 s of the load"));
              else requestAnimationFrame(look);
            })();
          })""")
        for check in checks:
            if check == "idle":
                drawn = browser.evaluate(draws_within(3000))
                ok = drawn == 0
                print("%s: the page drew %d frames in the 3 s after its first" % ("ok" if ok else "FAIL", drawn))
            elif check.startswith("title="):
                title = browser.evaluate("document.title")
                ok = title == check[len("title="):]
                print('%s: the page is titled "%s"; the game\'s title is "%s"' % ("ok" if ok else "FAIL", title, check[len("title="):]))
            elif check == "click":
                for kind in ("mousePressed", "mouseReleased"):
                    browser.send("Input.dispatchMouseEvent", {"type": kind, "x": 320, "y": 420, "button": "left", "clickCount": 1})
                drawn = browser.evaluate(draws_within(1000))
                ok = drawn == 0
                print("%s: a left click at (320, 420), below the entries, made %d frames in the second after it" % ("ok" if ok else "FAIL", drawn))
            else:
                sys.exit("no such check: " + check)
            failed = failed or not ok
    finally:
        browser.close()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
