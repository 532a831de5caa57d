#!/usr/bin/python3
"""The web build's page in headless Chromium at 640x480, driven through its
DevTools protocol on a pipe (--remote-debugging-pipe: JSON messages ended by
NUL on file descriptors 3 and 4), as a player's browser plays it; Chromium
started by script/lib.sh's browser, as script/web starts it. The page's
frames are counted by wrapping WebGL's clear before the page runs. After the
first frame, each check:
  idle    the page draws nothing in the next 3 s: no animation loop
  click   a left click below the entries draws nothing in the second after
  title=TEXT  the page's title, as the browser's tab and a jam page show it, is TEXT
Prints a line per check; exits 1 when one fails. Every wait has a deadline.

  web_page.py LIB_SH URL CHECK...
"""
import json
import os
import select
import subprocess
import sys
import time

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

class Browser:
    def __init__(self, lib_sh, flags):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        os.set_inheritable(to_browser_r, True)
        os.set_inheritable(from_browser_w, True)
        command = 'exec 3<&%d 4>&%d; source "$0" && browser "$@"' % (to_browser_r, from_browser_w)
        self.process = subprocess.Popen(["/bin/bash", "-c", command, lib_sh, "--headless", "--remote-debugging-pipe"] + flags,
                                        pass_fds=(to_browser_r, from_browser_w), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.next_id = 0
        self.buffer = b""
        self.session = None

    def send(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self.read()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply["result"]

    def read(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise RuntimeError("Chromium ended")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError(result["exceptionDetails"].get("exception", {}).get("description", str(result)))
        return result["result"].get("value")

    def close(self):
        try:
            self.send("Browser.close", session=False)
        except RuntimeError:
            pass
        self.process.wait(timeout=20)

    def wait_event(self, method, seconds):
        deadline = time.monotonic() + seconds
        while True:
            while b"\0" not in self.buffer:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                    raise RuntimeError("no %s within %g s" % (method, seconds))
                chunk = os.read(self.from_browser, 65536)
                if not chunk:
                    raise RuntimeError("Chromium ended")
                self.buffer += chunk
            message, self.buffer = self.buffer.split(b"\0", 1)
            if json.loads(message).get("method") == method:
                return


def draws_within(milliseconds):
    """A promise of the draws the page makes within the time, from now."""
    return "new Promise((done) => { const before = window.__draws; setTimeout(() => done(window.__draws - before), %d); })" % milliseconds


def main():
    lib_sh, url, checks = sys.argv[1], sys.argv[2], sys.argv[3:]
    browser = Browser(lib_sh, ["--allow-file-access-from-files"])
    failed = False
    try:
        target = browser.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        browser.session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True}, session=False)["sessionId"]
        browser.send("Page.enable")
        browser.send("Emulation.setDeviceMetricsOverride", {"width": 640, "height": 480, "deviceScaleFactor": 1, "mobile": False})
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
