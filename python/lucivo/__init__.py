"""Drive a Lucivo light source from Python through the program's control socket.

>>> from lucivo import Lucivo, Sequence
>>> with Lucivo(all_off_on_exit=True) as light:
...     light.connect_board("led-sim", board="led")
...     light.channel(1).set(intensity=12.5, on=True)
...     report = light.run([Sequence("expose").step(channel=2, intensity=40, on=0.5)])
"""

from .client import Channel, Event, EventStream, Lucivo, default_socket_path
from .errors import (LucivoError, LucivoRunError, NotConnected, Refused, RunFailed, Switch, TimedOut,
                     WindowGone)
from .report import RunReport, SwitchRecord
from .sequence import Sequence

__version__ = "1.0.0"

__all__ = ["Channel", "Event", "EventStream", "Lucivo", "LucivoError", "LucivoRunError", "NotConnected",
           "Refused", "RunFailed", "RunReport", "Sequence", "Switch", "SwitchRecord", "TimedOut",
           "WindowGone", "default_socket_path"]
