"""Sequences built in code, in the sequence file's own JSON form."""

from __future__ import annotations

import math
from typing import Any, Dict, List


def _milliseconds(seconds: float, name: str) -> int:
    if not isinstance(seconds, (int, float)) or isinstance(seconds, bool) or not math.isfinite(seconds):
        raise ValueError(f"{name} must be a finite number of seconds, not {seconds!r}")
    if seconds < 0:
        raise ValueError(f"{name} must not be negative, not {seconds!r}")
    return round(seconds * 1000)


class Sequence:
    """One sequence: steps, each switching a channel on at an intensity for a while.

    Times are seconds from the sequence's start, to the millisecond. The
    sequences of a run follow one another; each starts when the one before
    has switched its last channel off.

    >>> expose = (Sequence("expose")
    ...           .step(channel=1, intensity=12.5, on=0.25, wait=0.5)
    ...           .step(channel=2, intensity=40, on=1.0))
    >>> light.run([expose])
    """

    def __init__(self, name: str) -> None:
        self.name = name
        self.steps: List[Dict[str, Any]] = []

    def step(self, channel: int, intensity: float, on: float, wait: float = 0.0,
             use: bool = True) -> "Sequence":
        """Adds a step: after wait seconds, channel goes on at intensity percent
        for on seconds. use=False keeps the step in the sequence without running it.
        Returns the sequence, so that steps chain."""
        if not isinstance(channel, int) or isinstance(channel, bool) or not 1 <= channel <= 8:
            raise ValueError(f"channel must be a whole number from 1 to 8, not {channel!r}")
        if (not isinstance(intensity, (int, float)) or isinstance(intensity, bool)
                or not math.isfinite(intensity) or not 0 <= intensity <= 100):
            raise ValueError(f"intensity must be a percent from 0 to 100, not {intensity!r}")
        on_ms = _milliseconds(on, "on")
        wait_ms = _milliseconds(wait, "wait")
        self.steps.append({
            "seqName": self.name, "channel": channel, "bUse": bool(use), "value": float(intensity),
            "runTime": on_ms // 1000, "runTimeMs": on_ms,
            "waitTime": wait_ms // 1000, "waitTimeMs": wait_ms,
        })
        return self

    def to_json(self) -> List[Dict[str, Any]]:
        """The sequence as the file holds it: a list of step objects."""
        return [dict(step) for step in self.steps]
