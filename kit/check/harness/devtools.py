"""Headless Chromium driven through its DevTools protocol on a pipe
(--remote-debugging-pipe: JSON messages ended by NUL on file descriptors 3
and 4), started by script/lib.sh's browser as script/web starts it; for the
web build's tests and the benchmark. Every wait has a deadline."""
import json
import os
import select
import subprocess
import time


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
        # What the page said to its console, and its uncaught exceptions,
        # as they come in between replies.
        self.said = []

    def open_tab(self, width, height, scale=1, mobile=False):
        """A tab of this size in CSS pixels, at this many device pixels to
        one, that later calls go to; mobile: a phone's, its viewport set by
        the page's meta tag and its input touch."""
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True}, session=False)["sessionId"]
        self.send("Page.enable")
        self.send("Runtime.enable")
        self.send("Log.enable")
        self.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})
        if mobile:
            self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def send(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self.read(30)
            self.note(reply)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply["result"]

    def read(self, seconds, waiting_for="a reply"):
        """The next message, within the deadline."""
        deadline = time.monotonic() + seconds
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                raise RuntimeError("no %s from Chromium within %g s" % (waiting_for, seconds))
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise RuntimeError("Chromium ended")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def note(self, message):
        method, params = message.get("method"), message.get("params", {})
        if method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            self.said.append("exception: " + details.get("exception", {}).get("description", details.get("text", "")))
        elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "warning", "assert"):
            self.said.append("console.%s: %s" % (params["type"], " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))))
        elif method == "Log.entryAdded" and params.get("entry", {}).get("level") in ("error", "warning") and \
                "GL Driver Message (OpenGL, Performance" not in params["entry"].get("text", ""):
            # (Chromium's notes on how its GPU driver performs are its own, not the page's.)
            self.said.append("%s: %s" % (params["entry"].get("source"), params["entry"].get("text")))

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError(result["exceptionDetails"].get("exception", {}).get("description", str(result)))
        return result["result"].get("value")

    def wait_event(self, method, seconds, matching=lambda params: True):
        """The parameters of the next event of this method that match, within the deadline."""
        deadline = time.monotonic() + seconds
        while True:
            message = self.read(max(deadline - time.monotonic(), 0), method)
            self.note(message)
            if message.get("method") == method and matching(message.get("params", {})):
                return message.get("params", {})

    def close(self):
        try:
            self.send("Browser.close", session=False)
        except RuntimeError:
            pass
        self.process.wait(timeout=20)
