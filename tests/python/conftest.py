"""The real Lucivo window on a private virtual X server, the board simulator
as its board, and the simulator's request log to judge by."""

import contextlib
import os
import signal
import socket
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

BIN_DIR = Path(os.environ.get("LUCIVO_BIN_DIR", "build/bin")).resolve()
SOURCE_DIR = Path(os.environ.get("LUCIVO_SOURCE_DIR", ".")).resolve()
EVENTUALLY_S = 30.0


def wait_for(condition, what, timeout=EVENTUALLY_S):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"{what} within {timeout} s")


def answers(path):
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect(str(path))
        return True
    except OSError:
        return False
    finally:
        probe.close()


class Simulator:
    """lucivo-boardsim streaming every request it receives to a file."""

    def __init__(self, env, folder):
        self.log_path = Path(folder) / "requests.log"
        self.process = subprocess.Popen(
            [str(BIN_DIR / "lucivo-boardsim"), "--baud", "0", "--quiet", "--log-file", str(self.log_path)],
            env=env)
        self.link = Path(env["XDG_RUNTIME_DIR"]) / "lucivo" / "ports" / "led-sim"
        wait_for(self.link.exists, "the simulator announces its port")

    def requests(self):
        if not self.log_path.exists():
            return []
        return [line.split(" ", 1)[1] for line in self.log_path.read_text().splitlines() if " " in line]

    def wait_for_request(self, request):
        wait_for(lambda: request in self.requests(), f"the board receives {request!r}")

    def unplug(self):
        self.process.send_signal(signal.SIGUSR1)

    def replug(self):
        self.process.send_signal(signal.SIGUSR2)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=EVENTUALLY_S)


class Window:
    """The lucivo program under its own virtual X server."""

    def __init__(self, env):
        self.socket_path = Path(env["XDG_RUNTIME_DIR"]) / "lucivo" / "control.sock"
        self.process = subprocess.Popen(
            [str(SOURCE_DIR / "tests" / "support" / "on-private-x-server"), str(BIN_DIR / "lucivo")],
            env=env, start_new_session=True)
        wait_for(lambda: answers(self.socket_path), "the window serves its control socket")

    def kill(self):
        """Ends the window at once, as a crash would."""
        os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait(timeout=EVENTUALLY_S)

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(timeout=EVENTUALLY_S)


@contextlib.contextmanager
def started_scene():
    """A simulator and a window of their own, in a private runtime folder."""
    with tempfile.TemporaryDirectory() as runtime, tempfile.TemporaryDirectory() as config:
        os.chmod(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=config)
        simulator = Simulator(env, config)
        window = Window(env)
        try:
            yield simulator, window
        finally:
            window.stop()
            simulator.stop()


@pytest.fixture(scope="module")
def scene():
    with started_scene() as (simulator, window):
        os.environ["XDG_RUNTIME_DIR"] = str(simulator.link.parent.parent.parent)
        yield simulator, window


@pytest.fixture
def board(scene):
    """The simulator, connected in the window, every channel off."""
    from lucivo import Lucivo

    simulator, window = scene
    with Lucivo(str(window.socket_path)) as light:
        if not light.state()["connected"]:
            light.connect_board(str(simulator.link), board="led")
        light.all_off()
        wait_for(lambda: not any(c["on"] for c in light.state()["channels"]), "every channel off")
    return simulator
