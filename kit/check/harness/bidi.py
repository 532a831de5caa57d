"""Firefox ESR driven through WebDriver BiDi, its remote protocol (JSON on a
WebSocket), on an Xvfb of its own, as headless Firefox has no WebGL here:
for the benchmark's web runs in the second engine. Every wait has a
deadline."""
import base64
import json
import os
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time

# The profile's preferences, the tests' too.
PREFERENCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "firefox-user.js")


class WebSocket:
    """A client's end of a WebSocket (RFC 6455): text messages only."""

    def __init__(self, port, path):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, port, key)).encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self.buffer += self.receive_some(30)
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise RuntimeError("Firefox refused the WebSocket: %s" % head.split(b"\r\n")[0].decode())

    def receive_some(self, seconds):
        if not select.select([self.sock], [], [], seconds)[0]:
            raise RuntimeError("nothing from Firefox within %g s" % seconds)
        chunk = self.sock.recv(65536)
        if not chunk:
            raise RuntimeError("Firefox closed the WebSocket")
        return chunk

    def send(self, text):
        data = text.encode()
        mask = os.urandom(4)
        length = len(data)
        head = struct.pack("!B", 0x81)
        if length < 126:
            head += struct.pack("!B", 0x80 | length)
        elif length < 65536:
            head += struct.pack("!BH", 0x80 | 126, length)
        else:
            head += struct.pack("!BQ", 0x80 | 127, length)
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def take(self, count, deadline):
        while len(self.buffer) < count:
            self.buffer += self.receive_some(max(deadline - time.monotonic(), 0))
        taken, self.buffer = self.buffer[:count], self.buffer[count:]
        return taken

    def receive(self, seconds):
        """The next text message, within the deadline; its frames joined."""
        deadline = time.monotonic() + seconds
        message = b""
        while True:
            first, second = self.take(2, deadline)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack("!H", self.take(2, deadline))[0]
            elif length == 127:
                length = struct.unpack("!Q", self.take(8, deadline))[0]
            payload = self.take(length, deadline)
            if first & 0x0F == 0x8:
                raise RuntimeError("Firefox closed the WebSocket")
            if first & 0x0F in (0x0, 0x1):
                message += payload
                if first & 0x80:
                    return message.decode()


class Firefox:
    def __init__(self, width, height):
        self.folder = tempfile.mkdtemp(prefix="bench-firefox-")
        shutil.copy(PREFERENCES, os.path.join(self.folder, "user.js"))
        read_display, write_display = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_display), "-screen", "0", "%dx%dx24" % (width, height),
                                      "-nolisten", "tcp"], pass_fds=(write_display,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write_display)
        display = b""
        while not display.endswith(b"\n"):
            if not select.select([read_display], [], [], 30)[0]:
                raise RuntimeError("Xvfb gave no display within 30 s")
            display += os.read(read_display, 64) or b"\n"
        os.close(read_display)
        env = dict(os.environ, DISPLAY=":" + display.decode().strip(), HOME=self.folder, MOZ_CRASHREPORTER_DISABLE="1")
        self.process = subprocess.Popen(["firefox-esr", "--kiosk", "--no-remote", "--profile", self.folder,
                                         "--remote-debugging-port", "0", "about:blank"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
        port, said, deadline = None, b"", time.monotonic() + 60
        while port is None:
            if time.monotonic() > deadline or not select.select([self.process.stderr], [], [], max(deadline - time.monotonic(), 0))[0]:
                raise RuntimeError("Firefox did not start its remote agent within 60 s: %s" % said.decode(errors="replace"))
            line = self.process.stderr.readline()
            if not line:
                raise RuntimeError("Firefox ended: %s" % said.decode(errors="replace"))
            said += line
            found = re.search(rb"WebDriver BiDi listening on ws://127\.0\.0\.1:(\d+)", line)
            port = int(found.group(1)) if found else None
        # What Firefox says later would fill the pipe: it goes nowhere.
        self.drain = subprocess.Popen(["cat"], stdin=self.process.stderr, stdout=subprocess.DEVNULL)
        self.socket = WebSocket(port, "/session")
        self.next_id = 0
        self.events = []
        self.send("session.new", {"capabilities": {}})
        self.context = self.send("browsingContext.getTree", {})["contexts"][0]["context"]
        self.send("browsingContext.setViewport", {"context": self.context, "viewport": {"width": width, "height": height}})

    def send(self, method, params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.receive(30))
            if message.get("id") == self.next_id:
                if message.get("type") == "error":
                    raise RuntimeError("%s: %s: %s" % (method, message.get("error"), message.get("message")))
                return message.get("result", {})
            if message.get("type") == "event":
                self.events.append(message)

    def wait_event(self, method, seconds, matching=lambda params: True):
        """The parameters of the next event of this method that match, within the deadline."""
        deadline = time.monotonic() + seconds
        while True:
            while self.events:
                event = self.events.pop(0)
                if event.get("method") == method and matching(event.get("params", {})):
                    return event.get("params", {})
            message = json.loads(self.socket.receive(max(deadline - time.monotonic(), 0)))
            if message.get("type") == "event":
                self.events.append(message)

    def close(self):
        # Firefox and its content processes, which share its session.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait(timeout=20)
        self.xvfb.kill()
        self.xvfb.wait(timeout=20)
        self.drain.wait(timeout=20)
        shutil.rmtree(self.folder, ignore_errors=True)
