"""JSON-RPC 2.0 client of the Lucivo window's control socket.

One JSON object per line on a Unix-domain socket that only the user the
window runs as can open. Every call waits for its answer; notifications
that arrive meanwhile are kept for events().
"""

from __future__ import annotations

import itertools
import json
import math
import os
import re
import socket
import stat
import threading
from collections import deque
from dataclasses import dataclass, field
from types import TracebackType
from typing import Any, Deque, Dict, Iterable, Iterator, List, Optional, Sequence as Seq, Type, Union

from .errors import LucivoError, NotConnected, Refused, RunFailed, Switch, TimedOut, WindowGone
from .report import RunReport
from .sequence import Sequence

JsonObject = Dict[str, Any]
# A sequence file's path, or sequences built in code (or in the file's own JSON form).
Sequences = Union[str, "os.PathLike[str]", Seq[Union[Sequence, List[JsonObject]]]]

MAX_CHANNELS = 8
_NOT_CONNECTED = -32003
_FAILED_SWITCH = re.compile(r"Channel:(\d+) (open|close)")


def _private_folder(path: str) -> bool:
    try:
        info = os.stat(path)
    except OSError:
        return False
    return stat.S_ISDIR(info.st_mode) and info.st_uid == os.getuid() and info.st_mode & 0o077 == 0


def default_socket_path() -> str:
    """Where the window serves: $LUCIVO_SOCKET when set, else
    $XDG_RUNTIME_DIR/lucivo/control.sock, else /run/user/<uid>/lucivo/control.sock
    when that folder exists and is private, else /tmp/lucivo-<uid>/control.sock."""
    override = os.environ.get("LUCIVO_SOCKET", "")
    if override:
        return override
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    if not runtime.startswith("/"):
        user_runtime = f"/run/user/{os.getuid()}"
        runtime = user_runtime if _private_folder(user_runtime) else ""
    folder = os.path.join(runtime, "lucivo") if runtime else f"/tmp/lucivo-{os.getuid()}"
    return os.path.join(folder, "control.sock")


@dataclass
class Event:
    """A notification: kind is "channel.changed", "board.lost", "board.restored",
    "sequence.progress", "sequence.log" or "sequence.finished"."""

    kind: str
    params: JsonObject = field(default_factory=dict)


def _finite(params: JsonObject) -> None:
    for name, value in params.items():
        if isinstance(value, float) and not math.isfinite(value):
            raise ValueError(f"{name} must be a finite number, not {value!r}")


def _error(error: JsonObject) -> Refused:
    code = int(error.get("code", 0))
    data = error.get("data") or {}
    kind = NotConnected if code == _NOT_CONNECTED else Refused
    return kind(code, str(data.get("reason", "")), str(error.get("message", "")), str(data.get("detail", "")))


class _Link:
    """One connection: requests out, answers and notifications in."""

    def __init__(self, path: str, timeout: Optional[float]) -> None:
        self.timeout = timeout
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.settimeout(timeout)
        try:
            self._socket.connect(path)
        except OSError as error:
            self._socket.close()
            raise WindowGone(f"no Lucivo window answers on {path}: {error.strerror or error}") from None
        self._buffer = b""
        self._ids = itertools.count(1)
        self.notifications: Deque[Event] = deque()

    def call(self, method: str, params: Optional[JsonObject] = None, timeout: Optional[float] = None) -> JsonObject:
        params = params or {}
        _finite(params)
        request_id = next(self._ids)
        line = json.dumps({"jsonrpc": "2.0", "id": request_id, "method": method, "params": params},
                          allow_nan=False)
        try:
            self._socket.sendall(line.encode("utf-8") + b"\n")
        except OSError as error:
            raise WindowGone(f"the Lucivo window went away: {error}") from None
        while True:
            message = self._read(self.timeout if timeout is None else timeout)
            if message is None:
                raise WindowGone("the Lucivo window closed the control socket")
            if "method" in message and "id" not in message:
                self.notifications.append(Event(message["method"], message.get("params", {})))
                continue
            if message.get("id") not in (request_id, None):
                continue
            if "error" in message:
                raise _error(message["error"])
            result: JsonObject = message.get("result", {})
            return result

    def next_notification(self, timeout: Optional[float]) -> Optional[Event]:
        """The next notification; None once the window has closed the socket."""
        while not self.notifications:
            message = self._read(timeout)
            if message is None:
                return None
            if "method" in message and "id" not in message:
                self.notifications.append(Event(message["method"], message.get("params", {})))
        return self.notifications.popleft()

    def _read(self, timeout: Optional[float]) -> Optional[JsonObject]:
        self._socket.settimeout(timeout)
        while b"\n" not in self._buffer:
            try:
                chunk = self._socket.recv(65536)
            except socket.timeout:
                raise TimedOut(f"no answer from the Lucivo window within {timeout} s") from None
            except OSError:
                return None
            if not chunk:
                return None
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        message: JsonObject = json.loads(line)
        return message

    def close(self) -> None:
        self._socket.close()


class Channel:
    """One channel of the connected board, numbered from 1.

    Every change returns the channel as the board reads back after it.

    >>> light.channel(2).set(intensity=40, on=True)
    {'channel': 2, 'on': True, 'intensity': 40.0, ...}
    >>> light.channel(2).is_on
    True
    """

    def __init__(self, lucivo: "Lucivo", number: int) -> None:
        self._lucivo = lucivo
        self.number = number

    def __repr__(self) -> str:
        return f"Channel({self.number})"

    def set(self, *, on: Optional[bool] = None, intensity: Optional[float] = None,
            duty: Optional[int] = None, period: Optional[int] = None, pwm: Optional[bool] = None,
            shutter: Optional[bool] = None, timeout: Optional[float] = None) -> JsonObject:
        """Changes what is given: on, intensity (percent, to a tenth), duty
        (percent) and period (ms) and pwm on the LED board, shutter on the laser
        board. Returns the channel as the board took it."""
        given = {"on": on, "intensity": intensity, "duty": duty, "period": period, "pwm": pwm,
                 "shutter": shutter}
        values = {name: value for name, value in given.items() if value is not None}
        if not values:
            raise ValueError("set needs something to change")
        return self._lucivo.call("channel.set", {"channel": self.number, **values}, timeout)

    def on(self) -> JsonObject:
        """Switches the channel on; returns its state as read back."""
        return self.set(on=True)

    def off(self) -> JsonObject:
        """Switches the channel off; returns its state as read back."""
        return self.set(on=False)

    def state(self) -> JsonObject:
        """The channel as last read: on, intensity, duty, period, pwm, shutter, polled_at."""
        channels: List[JsonObject] = self._lucivo.state()["channels"]
        return channels[self.number - 1]

    @property
    def is_on(self) -> Optional[bool]:
        """Whether the board reads the channel on; None before the first read."""
        value: Optional[bool] = self.state()["on"]
        return value

    @property
    def intensity(self) -> Optional[float]:
        """The intensity in percent as the board reads it."""
        value: Optional[float] = self.state()["intensity"]
        return value

    @intensity.setter
    def intensity(self, percent: float) -> None:
        self.set(intensity=percent)


class EventStream:
    """Notifications on a connection of their own: iterate, and close() when done
    (or use it in a with block). The iteration ends when the window closes;
    with a timeout, a wait longer than that raises TimedOut.

    >>> with light.events(["channel.changed"], timeout=10) as events:
    ...     for event in events:
    ...         print(event.params["channel"], event.params["on"])
    """

    def __init__(self, link: _Link, timeout: Optional[float]) -> None:
        self._link = link
        self._timeout = timeout

    def __iter__(self) -> Iterator[Event]:
        return self

    def __next__(self) -> Event:
        event = self._link.next_notification(self._timeout)
        if event is None:
            raise StopIteration
        return event

    def close(self) -> None:
        """Ends the subscription and closes its connection."""
        self._link.close()

    def __enter__(self) -> "EventStream":
        return self

    def __exit__(self, kind: Optional[Type[BaseException]], value: Optional[BaseException],
                 traceback: Optional[TracebackType]) -> None:
        self.close()


class Lucivo:
    """The light source behind the Lucivo window.

    path is the control socket (default: default_socket_path()); give it to
    reach a socket forwarded from another machine. timeout is the longest wait
    for an answer, in seconds. With all_off_on_exit, leaving a with block
    switches every channel off, also when the block raised.

    >>> from lucivo import Lucivo
    >>> with Lucivo(all_off_on_exit=True) as light:
    ...     light.connect_board("led-sim", board="led")
    ...     light.channel(2).set(intensity=40, on=True)
    """

    def __init__(self, path: Optional[str] = None, timeout: float = 60.0,
                 all_off_on_exit: bool = False) -> None:
        self.path = path or default_socket_path()
        self.timeout = timeout
        self.all_off_on_exit = all_off_on_exit
        self._link: Optional[_Link] = None
        self._lock = threading.Lock()
        self._stop_asked = False

    def connect(self) -> "Lucivo":
        """Opens the control socket; returns self. Raises WindowGone when no window answers."""
        if self._link is None:
            self._link = _Link(self.path, self.timeout)
        return self

    def close(self) -> None:
        """Closes the control socket; the board stays as it is."""
        if self._link is not None:
            self._link.close()
            self._link = None

    def __enter__(self) -> "Lucivo":
        return self.connect()

    def __exit__(self, kind: Optional[Type[BaseException]], value: Optional[BaseException],
                 traceback: Optional[TracebackType]) -> None:
        try:
            if self.all_off_on_exit and self._link is not None:
                try:
                    if self.state()["connected"]:
                        self.all_off()
                except WindowGone:
                    pass
        finally:
            self.close()

    def call(self, method: str, params: Optional[JsonObject] = None,
             timeout: Optional[float] = None) -> JsonObject:
        """Any method of the control socket; raises Refused (or NotConnected) when
        refused, WindowGone when the window has gone, TimedOut after timeout
        seconds (default: the object's timeout)."""
        link = self.connect()._link
        assert link is not None
        with self._lock:
            return link.call(method, params, timeout)

    def ports(self) -> List[JsonObject]:
        """The ports the window offers: [{"path", "name", "kind"}, ...]."""
        ports: List[JsonObject] = self.call("ports.list")["ports"]
        return ports

    def connect_board(self, port: str, board: str = "led") -> JsonObject:
        """Connects the window to a board ("led" or "laser") on port (a path or
        a name such as "led-sim"); the board state. Asking again for the board
        already connected returns its state."""
        return self.call("board.connect", {"port": port, "board": board})

    def disconnect_board(self) -> JsonObject:
        """Disconnects the window's board (refused with "run_in_progress" during a run)."""
        return self.call("board.disconnect")

    def state(self) -> JsonObject:
        """{connected, board, port, channels: [...]} as the board was last read."""
        return self.call("board.state")

    @property
    def board(self) -> Optional[str]:
        """The connected board's kind, "led" or "laser"; None when none is connected."""
        state = self.state()
        kind: Optional[str] = state["board"] if state["connected"] else None
        return kind

    @property
    def channels(self) -> List[Channel]:
        """Every channel of the connected board."""
        return [Channel(self, number) for number in range(1, len(self.state()["channels"]) + 1)]

    def channel(self, number: int) -> Channel:
        """Channel number (1 to the board's count; 1 to 8 before connecting).

        >>> light.channel(3).on()
        """
        if not isinstance(number, int) or isinstance(number, bool):
            raise ValueError(f"a channel number is a whole number, not {number!r}")
        state = self.state()
        count = len(state["channels"]) if state["connected"] else MAX_CHANNELS
        if not 1 <= number <= count:
            raise ValueError(f"channel must be from 1 to {count}, not {number}")
        return Channel(self, number)

    def all_off(self) -> JsonObject:
        """Every channel off (a run stops first)."""
        return self.call("channels.off")

    def load(self, sequences: Sequences) -> JsonObject:
        """Loads a sequence file (a path) or sequences built in code (Sequence
        objects, or lists of step objects as the file holds them) into the
        window, replacing what it had. {"sequences", "switches", "notices"}."""
        if isinstance(sequences, (str, os.PathLike)):
            return self.call("sequence.load", {"path": os.path.abspath(os.fspath(sequences))})
        inline = [item.to_json() if isinstance(item, Sequence) else item for item in sequences]
        return self.call("sequence.load", {"sequences": inline})

    def start(self, loop: bool = False) -> JsonObject:
        """Starts the loaded sequences and returns at once (run() waits for the end);
        {"running", "sequence", "progress"}."""
        self._stop_asked = False
        return self.call("sequence.start", {"loop": loop})

    def stop(self) -> JsonObject:
        """Stops a run; its lit channels are switched off. A run() under way
        then returns its report instead of raising."""
        self._stop_asked = True
        return self.call("sequence.stop")

    def sequence_state(self) -> JsonObject:
        """{"running", "sequence", "progress"} of the run under way, if any."""
        return self.call("sequence.state")

    def run(self, sequences: Sequences, loop: bool = False, timeout: Optional[float] = None) -> RunReport:
        """Loads the sequences and runs them to their end; the RunReport.

        Raises RunFailed on every end but completed or a stop this client
        asked for (stop(), from another thread, or Ctrl-C here, which stops
        the run and raises KeyboardInterrupt once it has ended), and
        WindowGone when the window goes away during the run. With loop, the
        run goes on until it is stopped. timeout is the longest wait between
        two run-log lines; past it the run is stopped and TimedOut raised.

        >>> report = light.run([Sequence("expose").step(channel=1, intensity=20, on=0.5)])
        >>> report.ok, [s.lateness_ms for s in report.switches]
        """
        events = self.events(["sequence.log", "sequence.finished"], timeout=timeout)
        lines: List[str] = []
        end: Optional[JsonObject] = None
        try:
            self.load(sequences)
            try:
                self.start(loop)
            except Refused as refusal:
                if refusal.reason in ("refused", "no_sequence"):
                    raise RunFailed("refused", refusal.detail or refusal.message) from None
                raise
            try:
                end = self._wait_for_end(events, lines)
            except KeyboardInterrupt:
                self.stop()
                self._wait_for_end(events, lines)
                raise
            except TimedOut:
                # A run past its time is not left lighting the sample.
                self.stop()
                raise
        finally:
            events.close()
        if end is None:
            raise WindowGone("the Lucivo window went away during the run")
        report = RunReport(str(end.get("reason", "")), str(end.get("detail", "")),
                           [int(c) for c in end.get("switched_off", [])], lines)
        if report.ok or (report.reason == "stopped" and self._stop_asked):
            return report
        failed = _FAILED_SWITCH.search(report.detail) if report.reason == "switch_failed" else None
        raise RunFailed(report.reason, report.detail,
                        Switch(int(failed.group(1)), failed.group(2) == "open") if failed else None,
                        report.switched_off, report)

    @staticmethod
    def _wait_for_end(events: EventStream, lines: List[str]) -> Optional[JsonObject]:
        for event in events:
            if event.kind == "sequence.log":
                lines.append(str(event.params.get("line", "")))
            elif event.kind == "sequence.finished":
                return event.params
        return None

    def events(self, kinds: Optional[Iterable[str]] = None, timeout: Optional[float] = None) -> EventStream:
        """Notifications of the given kinds (all without kinds) on a connection
        of their own; see EventStream."""
        link = _Link(self.path, self.timeout)
        try:
            link.call("events.subscribe", {"kinds": list(kinds)} if kinds is not None else {})
        except LucivoError:
            link.close()
            raise
        return EventStream(link, timeout)
