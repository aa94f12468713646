"""What a run did: its end and every switch its run log reports."""

from __future__ import annotations

import re
from dataclasses import dataclass, field
from typing import List, Optional

_SWITCH = re.compile(
    r"^(?P<at>.*?) : Channel:(?P<channel>\d+) (?P<kind>open|close)(?P<failed> failed)?\b[^(]*"
    r"(?:\((?P<remark>[^)]*)\))?\s*$")
_TIMING = re.compile(r"^\+(?P<planned>\d+\.\d+) s, (?P<lateness>.*)$")
_LATE_MS = re.compile(r"(?P<ms>-?\d+(?:\.\d+)?) ms (?P<side>late|early)")


@dataclass(frozen=True)
class SwitchRecord:
    """One switch the run log reports: planned is seconds from its sequence's
    start (None for a switch-off of the end, such as a stop's), lateness_ms how
    late it went out (negative: early; None when the log gives none)."""

    channel: int
    on: bool
    logged_at: str
    planned: Optional[float]
    lateness_ms: Optional[float]
    ok: bool


def parse_switch(line: str) -> Optional[SwitchRecord]:
    """The switch a run-log line reports, or None for any other line."""
    match = _SWITCH.match(line)
    if not match:
        return None
    planned: Optional[float] = None
    lateness: Optional[float] = None
    timing = _TIMING.match(match.group("remark") or "")
    if timing:
        planned = float(timing.group("planned"))
        late = _LATE_MS.search(timing.group("lateness"))
        if late:
            lateness = float(late.group("ms")) * (1 if late.group("side") == "late" else -1)
        elif "on time" in timing.group("lateness"):
            lateness = 0.0
    return SwitchRecord(int(match.group("channel")), match.group("kind") == "open", match.group("at"),
                        planned, lateness, match.group("failed") is None)


@dataclass
class RunReport:
    """A run as it ended: reason ("completed", "stopped", ...), detail,
    switched_off (the channels its end switched off), the run-log lines and the
    switches they report. ok is True for a run that completed."""

    reason: str
    detail: str = ""
    switched_off: List[int] = field(default_factory=list)
    lines: List[str] = field(default_factory=list)

    @property
    def switches(self) -> List[SwitchRecord]:
        """Every switch the run log reports, in order."""
        return [record for record in map(parse_switch, self.lines) if record is not None]

    @property
    def ok(self) -> bool:
        """True for a run that completed."""
        return self.reason == "completed"

    @property
    def max_lateness_ms(self) -> Optional[float]:
        """The latest switch's lateness, None when the log gives none."""
        values = [s.lateness_ms for s in self.switches if s.lateness_ms is not None]
        return max(values) if values else None
