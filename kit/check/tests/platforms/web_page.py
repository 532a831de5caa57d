#!/usr/bin/python3
"""The web build's page in headless Chromium, driven through its DevTools
protocol (kit/check/harness/devtools.py), as a player's browser plays it: opened at its
size (640x480 CSS pixels unless size=WxH), at scale=S device pixels to one
(1 unless given), as on a phone when mobile is given. The page's frames are
counted by wrapping WebGL's clear before the page runs. After the first
frame, each check:
  shot=PNG  the page as the screen shows it, in device pixels, into PNG
  tap       a tap below the entries (with mobile) draws nothing in the second after
  keys      keys pressed (a letter, Space, Tab, an arrow) draw nothing in the second after
  wheel     the wheel turned over the page draws nothing in the second after
  unprevented  no input so far had its default prevented
  quiet     the page has logged no error or warning and thrown nothing
  text=WORDS  the page shows WORDS, as a person reads them
With flag=--disable-webgl (Chromium without WebGL) no frame is waited for.
With capped the browser refuses to compile WebAssembly on the page's thread,
as Chromium does beyond its cap, with a RangeError.
  idle    the page draws nothing in the next 3 s: no animation loop
  click   a left click below the entries draws nothing in the second after
  title=TEXT  the page's title, as the browser's tab and a jam page show it, is TEXT
Prints a line per check; exits 1 when one fails. Every wait has a deadline.

With iframe the page is opened in an iframe of its size in the tests' jam
page (jam_page.html), and the checks look at the iframe's page.
  focus     a click into the page (at (320, 100), above the entries), then
            Escape: the page draws in the second after the key, as a game
            that has connected its mouse and keyboard does
  web_page.py LIB_SH URL [size=WxH] [scale=S] [mobile] [iframe] [capped] [flag=BROWSER_FLAG]... CHECK...
"""
import base64
import json
import os
import urllib.parse
import sys

# The harness's modules, imported from the source tree, leave no compiled
# copies in it (__pycache__), which would make the tree differ from its commit.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness"))
from devtools import Browser  # noqa: E402

COUNT_DRAWS = """
window.__draws = 0;
// Input whose default was prevented, seen last, as the event leaves the page.
window.__prevented = [];
for (const type of ["touchstart", "touchmove", "touchend", "mousedown", "mouseup", "click", "wheel", "keydown", "keyup"]) {
  window.addEventListener(type, (event) => { if (event.defaultPrevented) window.__prevented.push(type); });
}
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

# Chromium's refusal, beyond its cap, of a module compiled on the page's thread.
CAPPED = """
WebAssembly.Module = function () {
  throw new RangeError("WebAssembly.Compile is disallowed on the main thread, if the buffer size is larger than 4KB.");
};
"""


def draws_after(browser, page, give_input, milliseconds):
    """The draws the page makes from before the input that give_input sends
    to MILLISECONDS after it, so that none drawn while it is sent is missed."""
    before = browser.evaluate(page + ".__draws")
    give_input()
    return browser.evaluate("new Promise((done) => setTimeout(() => done(%s.__draws - %d), %d))" % (page, before, milliseconds))


def draws_within(milliseconds, page="window"):
    """A promise of the draws the page (its window, or an iframe's) makes within the time, from now."""
    return ("new Promise((done) => { const before = PAGE.__draws; setTimeout(() => done(PAGE.__draws - before), %d); })"
            % milliseconds).replace("PAGE", page)


def main():
    lib_sh, url, checks = sys.argv[1], sys.argv[2], sys.argv[3:]
    width, height, scale, mobile, flags = 640, 480, 1.0, False, []
    iframe = capped = False
    while checks and checks[0].split("=")[0] in ("size", "scale", "mobile", "iframe", "capped", "flag"):
        option, _, value = checks.pop(0).partition("=")
        if option == "size":
            width, height = (int(n) for n in value.split("x"))
        elif option == "scale":
            scale = float(value)
        elif option == "flag":
            flags.append(value)
        elif option == "iframe":
            iframe = True
        elif option == "capped":
            capped = True
        else:
            mobile = True
    page = "window"
    if iframe:
        # Its script reads the iframe's page, which file:// pages may only when let.
        jam_page = os.path.join(os.path.dirname(os.path.abspath(__file__)), "jam_page.html")
        url = "file://%s?%s" % (jam_page, urllib.parse.urlencode({"page": url, "width": width, "height": height}))
        flags.append("--allow-file-access-from-files")
        page = "document.querySelector('iframe').contentWindow"
    browser = Browser(lib_sh, flags)
    failed = False
    try:
        browser.open_tab(width, height, scale, mobile)
        browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": COUNT_DRAWS + (CAPPED if capped else "")})
        browser.send("Page.navigate", {"url": url})
        browser.wait_event("Page.loadEventFired", 20)
        # The first frame, within a deadline.
        first = None if "--disable-webgl" in flags else browser.evaluate("""new Promise((done, fail) => {
            const start = performance.now();
            (function look() {
              if (PAGE.__draws > 0) done(PAGE.__draws);
              else if (performance.now() - start > 10000) fail(new Error("no frame within 10 s of the load"));
              else requestAnimationFrame(look);
            })();
          })""".replace("PAGE", page))
        for check in checks:
            if check == "idle":
                drawn = browser.evaluate(draws_within(3000, page))
                ok = drawn == 0
                print("%s: the page drew %d frames in the 3 s after its first" % ("ok" if ok else "FAIL", drawn))
            elif check.startswith("title="):
                title = browser.evaluate("document.title")
                ok = title == check[len("title="):]
                print('%s: the page is titled "%s"; the game\'s title is "%s"' % ("ok" if ok else "FAIL", title, check[len("title="):]))
            elif check == "tap":
                drawn = draws_after(browser, page, lambda: [browser.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points}) for kind, points in (("touchStart", [{"x": 320, "y": 420}]), ("touchEnd", []))], 1000)
                ok = drawn == 0
                print("%s: a tap at (320, 420), below the entries, made %d frames in the second after it" % ("ok" if ok else "FAIL", drawn))
            elif check == "focus":
                for kind in ("mousePressed", "mouseReleased"):
                    browser.send("Input.dispatchMouseEvent", {"type": kind, "x": 320, "y": 100, "button": "left", "clickCount": 1})
                browser.evaluate(draws_within(500, page))
                drawn = draws_after(browser, page, lambda: [browser.send("Input.dispatchKeyEvent", event) for event in (
                    {"type": "keyDown", "key": "Escape", "code": "Escape", "windowsVirtualKeyCode": 27},
                    {"type": "keyUp", "key": "Escape", "code": "Escape", "windowsVirtualKeyCode": 27})], 1000)
                ok = drawn > 0
                print("%s: after a click into the page at (320, 100), Escape made %d frames in the second after it" % ("ok" if ok else "FAIL", drawn))
            elif check == "keys":
                keys = (("a", 65, "a"), (" ", 32, " "), ("Tab", 9, ""), ("ArrowDown", 40, ""))
                drawn = draws_after(browser, page, lambda: [browser.send("Input.dispatchKeyEvent", event) for key, code, text in keys for event in (
                    {"type": "keyDown", "key": key, "windowsVirtualKeyCode": code, "text": text},
                    {"type": "keyUp", "key": key, "windowsVirtualKeyCode": code})], 1000)
                ok = drawn == 0
                print("%s: keys (a, Space, Tab, Down) made %d frames in the second after them" % ("ok" if ok else "FAIL", drawn))
            elif check == "wheel":
                drawn = draws_after(browser, page, lambda: browser.send("Input.dispatchMouseEvent", {"type": "mouseWheel", "x": 320, "y": 240, "deltaX": 0, "deltaY": 120}), 1000)
                ok = drawn == 0
                print("%s: the wheel turned at (320, 240) made %d frames in the second after it" % ("ok" if ok else "FAIL", drawn))
            elif check == "unprevented":
                prevented = browser.evaluate(page + ".__prevented.join(', ')")
                ok = not prevented
                print("%s: the page prevented the default of %s" % ("ok" if ok else "FAIL", prevented or "no input"))
            elif check == "quiet":
                browser.evaluate("new Promise((done) => setTimeout(done, 100))")
                ok = not browser.said
                print("%s: the page logged %s" % ("ok" if ok else "FAIL", "\n  ".join(["nothing"] if ok else browser.said)))
            elif check.startswith("text="):
                # Once the page shows the words, or 10 s after its load: the
                # page may say them only once its game has started.
                shown = " ".join(browser.evaluate("""new Promise((done) => {
                    const start = performance.now();
                    (function look() {
                      const shown = document.body.innerText.split(/\\s+/).join(" ");
                      if (shown.includes(%s) || performance.now() - start > 10000) done(shown);
                      else requestAnimationFrame(look);
                    })();
                  })""" % json.dumps(check[len("text="):])).split())
                ok = check[len("text="):] in shown
                print('%s: the page shows "%s"; expected it to show "%s"' % ("ok" if ok else "FAIL", shown, check[len("text="):]))
            elif check.startswith("shot="):
                # Once the frame is on the screen: the next animation frame.
                browser.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")
                png = browser.send("Page.captureScreenshot", {"format": "png"})["data"]
                with open(check[len("shot="):], "wb") as out:
                    out.write(base64.b64decode(png))
                ok = True
            elif check == "click":
                drawn = draws_after(browser, page, lambda: [browser.send("Input.dispatchMouseEvent", {"type": kind, "x": 320, "y": 420, "button": "left", "clickCount": 1}) for kind in ("mousePressed", "mouseReleased")], 1000)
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
