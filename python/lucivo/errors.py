"""What the client raises: one base class, and a class per kind of end."""

from __future__ import annotations

from dataclasses import dataclass
from typing import TYPE_CHECKING, List, Optional

if TYPE_CHECKING:
    from .report import RunReport


class LucivoError(Exception):
    """The base of every error the client raises."""


class WindowGone(LucivoError, ConnectionError):
    """No Lucivo window answers on the socket, or it went away during a call.

    >>> try:
    ...     Lucivo(path="/nonexistent/control.sock").connect()
    ... except WindowGone as gone:
    ...     print("start Lucivo first:", gone)
    """


class TimedOut(LucivoError, TimeoutError):
    """The window did not answer, or no event came, within the timeout given."""


class Refused(LucivoError):
    """The window understood the call and refused it.

    code is the JSON-RPC error code (-32602 for a parameter out of range,
    -32001 to -32009 for the refusals listed in the README) and reason its
    stable word, such as "run_in_progress"; branch on those, not on the
    message.

    >>> try:
    ...     light.start()
    ... except Refused as refusal:
    ...     if refusal.reason == "run_in_progress":
    ...         light.stop()
    """

    def __init__(self, code: int, reason: str, message: str, detail: str = "") -> None:
        text = f"{message} ({code}{', ' + reason if reason else ''})"
        super().__init__(text + (f": {detail}" if detail else ""))
        self.code = code
        self.reason = reason
        self.message = message
        self.detail = detail


class NotConnected(Refused):
    """The window has no board (reason "not_connected"), or lost it and is
    reconnecting (reason "board_lost")."""


@dataclass(frozen=True)
class Switch:
    """One switch of a channel: on (True) or off (False)."""

    channel: int
    on: bool


class RunFailed(LucivoError):
    """A run ended otherwise than completed or stopped by this client.

    reason is one of "stopped" (by someone else), "all_off", "refused",
    "switch_failed", "board_lost"; failed_switch the switch that failed, when
    one did; switched_off the channels the end switched off; report the run
    report so far (None when the run was refused before it started).

    >>> try:
    ...     light.run([Sequence("expose").step(channel=1, intensity=20, on=1.0)])
    ... except RunFailed as failure:
    ...     print(failure.reason, failure.failed_switch, failure.switched_off)
    """

    def __init__(self, reason: str, detail: str = "", failed_switch: Optional[Switch] = None,
                 switched_off: Optional[List[int]] = None,
                 report: Optional["RunReport"] = None) -> None:
        super().__init__(f"run ended: {reason}" + (f": {detail}" if detail else ""))
        self.reason = reason
        self.detail = detail
        self.failed_switch = failed_switch
        self.switched_off: List[int] = list(switched_off or [])
        self.report = report


LucivoRunError = RunFailed
