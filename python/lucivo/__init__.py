"""Drive a Lucivo light source from Python through the program's control socket."""

from .client import Channel, Event, Lucivo, LucivoError, default_socket_path

__all__ = ["Channel", "Event", "Lucivo", "LucivoError", "default_socket_path"]
