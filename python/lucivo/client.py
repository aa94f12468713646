"""JSON-RPC 2.0 client of the Lucivo window's control socket.

One JSON object per line on a Unix-domain socket that only the user the
window runs as can open. Every call waits for its answer; notifications that
arrive meanwhile are kept for events().
"""

import itertools
import json
import os
import socket
from collections import deque
from dataclasses import dataclass, field


def default_socket_path():
    """$XDG_RUNTIME_DIR/lucivo/control.sock, or /tmp/lucivo-<uid>/control.sock."""
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    folder = os.path.join(runtime, "lucivo") if runtime.startswith("/") else f"/tmp/lucivo-{os.getuid()}"
    return os.path.join(folder, "control.sock")


class LucivoError(Exception):
    """A call the program refused: the JSON-RPC error code and the program's reason."""

    def __init__(self, code, message):
        super().__init__(f"{message} ({code})")
        self.code = code
        self.message = message


@dataclass
class Event:
    """A notification: kind is "channel.changed", "board.lost", "board.restored",
    "sequence.progress" or "sequence.log"."""

    kind: str
    params: dict = field(default_factory=dict)


class _Link:
    """One connection: requests out, answers and notifications in."""

    def __init__(self, path, timeout):
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.settimeout(timeout)
        self._socket.connect(path)
        self._reader = self._socket.makefile("r", encoding="utf-8", newline="\n")
        self._ids = itertools.count(1)
        self.notifications = deque()

    def call(self, method, params=None):
        request_id = next(self._ids)
        line = json.dumps({"jsonrpc": "2.0", "id": request_id, "method": method, "params": params or {}})
        self._socket.sendall(line.encode("utf-8") + b"\n")
        while True:
            message = self._read()
            if "method" in message and "id" not in message:
                self.notifications.append(Event(message["method"], message.get("params", {})))
                continue
            if message.get("id") not in (request_id, None):
                continue
            if "error" in message:
                error = message["error"]
                raise LucivoError(error.get("code"), error.get("message", ""))
            return message.get("result", {})

    def next_notification(self):
        while not self.notifications:
            message = self._read()
            if "method" in message and "id" not in message:
                self.notifications.append(Event(message["method"], message.get("params", {})))
        return self.notifications.popleft()

    def _read(self):
        line = self._reader.readline()
        if not line:
            raise ConnectionError("the Lucivo window closed the control socket")
        return json.loads(line)

    def close(self):
        self._reader.close()
        self._socket.close()


class Channel:
    """One channel of the connected board; numbered from 1."""

    def __init__(self, lucivo, number):
        self._lucivo = lucivo
        self.number = number

    def set(self, **values):
        """Any of on, intensity (percent), duty (percent), period (ms), pwm, shutter."""
        return self._lucivo.call("channel.set", {"channel": self.number, **values})

    def on(self):
        self.set(on=True)

    def off(self):
        self.set(on=False)

    def state(self):
        """The channel as last polled: on, intensity, duty, period, pwm, shutter, polled_at."""
        return self._lucivo.state()["channels"][self.number - 1]

    @property
    def intensity(self):
        return self.state()["intensity"]

    @intensity.setter
    def intensity(self, percent):
        self.set(intensity=percent)


class Lucivo:
    """The light source behind the Lucivo window.

    path is the control socket; give it to reach a socket forwarded from
    another machine (ssh -L ./lucivo.sock:$XDG_RUNTIME_DIR/lucivo/control.sock host).
    """

    def __init__(self, path=None, timeout=60.0):
        self.path = path or default_socket_path()
        self.timeout = timeout
        self._link = None

    def connect(self):
        """Opens the control socket; returns self."""
        if self._link is None:
            self._link = _Link(self.path, self.timeout)
        return self

    def close(self):
        if self._link is not None:
            self._link.close()
            self._link = None

    def __enter__(self):
        return self.connect()

    def __exit__(self, *exc):
        self.close()

    def call(self, method, params=None):
        """Any method of the control socket; raises LucivoError when refused."""
        return self.connect()._link.call(method, params)

    def ports(self):
        return self.call("ports.list")["ports"]

    def connect_board(self, port, board="led"):
        """Connects the window to a board ("led" or "laser") on port (a path or a name)."""
        return self.call("board.connect", {"port": port, "board": board})

    def disconnect_board(self):
        return self.call("board.disconnect")

    def state(self):
        """{connected, board, port, channels: [...]} with values as last polled."""
        return self.call("board.state")

    def channel(self, number):
        return Channel(self, number)

    def all_off(self):
        return self.call("channels.off")

    def load(self, path):
        return self.call("sequence.load", {"path": os.path.abspath(path)})

    def start(self, loop=False):
        return self.call("sequence.start", {"loop": loop})

    def stop(self):
        return self.call("sequence.stop")

    def sequence_state(self):
        return self.call("sequence.state")

    def run(self, path, loop=False, wait=True):
        """Loads a sequence file and starts it. With wait (and no loop), returns the
        run-log lines once the run has ended."""
        events = self.events(["sequence.progress", "sequence.log"]) if wait and not loop else None
        self.load(path)
        self.start(loop)
        if events is None:
            return []
        lines = []
        try:
            for event in events:
                if event.kind == "sequence.log":
                    lines.append(event.params["line"])
                elif not event.params.get("running", True):
                    return lines
        finally:
            events.close()
        return lines

    def events(self, kinds=None):
        """An iterator of Event on a connection of its own; close() it when done."""
        link = _Link(self.path, None)
        link.call("events.subscribe", {"kinds": list(kinds)} if kinds else {})
        return _EventStream(link)


class _EventStream:
    def __init__(self, link):
        self._link = link

    def __iter__(self):
        return self

    def __next__(self):
        try:
            return self._link.next_notification()
        except (ConnectionError, OSError):
            raise StopIteration

    def close(self):
        self._link.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
