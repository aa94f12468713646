"""The Python client against the real window and the board simulator."""

import json
import os
import subprocess
import tempfile
import threading
from pathlib import Path

import pytest

from conftest import EVENTUALLY_S, answers, wait_for
from lucivo import Lucivo, LucivoError


def test_channel_switches_and_intensity_reach_the_board(board):
    with Lucivo().connect() as light:
        light.channel(3).intensity = 40.5
        light.channel(3).on()
        board.wait_for_request("@AW030405")
        board.wait_for_request("@AE03T")
        wait_for(lambda: light.channel(3).state()["on"] is True, "the window polls channel 3 on")
        assert light.channel(3).intensity == 40.5
        light.channel(3).off()
        board.wait_for_request("@AE03F")


def test_ports_list_the_simulator_as_a_virtual_port(scene):
    simulator, _ = scene
    ports = Lucivo().connect().ports()
    assert {"path": str(simulator.link), "name": "led-sim", "kind": "virtual"} in ports


def test_events_report_each_change_once_asked_for(board):
    light = Lucivo().connect()
    with light.events(["channel.changed"]) as events:
        light.channel(5).on()
        for event in events:
            if event.params["channel"] == 5 and event.params["on"]:
                break
    assert event.kind == "channel.changed"


def test_run_carries_out_the_file_and_returns_its_log(board):
    sequence = [[{"seqName": "frame", "channel": 1, "bUse": True, "value": 25, "waitTime": 0, "runTime": 1},
                 {"seqName": "frame", "channel": 2, "bUse": True, "value": 75, "waitTime": 0, "runTime": 1}]]
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as file:
        json.dump(sequence, file)
    try:
        start = len(board.requests())
        lines = Lucivo().connect().run(file.name)
    finally:
        os.unlink(file.name)
    assert any("Channel:1 open" in line for line in lines)
    assert any("Channel:2 close" in line for line in lines)
    sent = board.requests()[start:]
    for request in ("@AW010250", "@AE01T", "@AW020750", "@AE02T", "@AE01F", "@AE02F"):
        assert request in sent
    assert sent.index("@AE01T") < sent.index("@AE01F")


def test_refusals_raise_with_the_programs_reason(board):
    light = Lucivo().connect()
    with pytest.raises(LucivoError) as out_of_range:
        light.channel(9).on()
    assert out_of_range.value.code == -32004
    with pytest.raises(LucivoError) as wrong_type:
        light.call("channel.set", {"channel": 1, "intensity": "bright"})
    assert wrong_type.value.code == -32602
    with pytest.raises(LucivoError) as unknown:
        light.call("board.explode")
    assert unknown.value.code == -32601


def test_a_forwarded_socket_path_reaches_the_window(board, tmp_path):
    """socat bridges a second socket path, as SSH's Unix-socket forwarding does."""
    forwarded = tmp_path / "lucivo.sock"
    bridge = subprocess.Popen(["socat", f"UNIX-LISTEN:{forwarded},fork,mode=600",
                               f"UNIX-CONNECT:{Lucivo().path}"])
    try:
        # socat makes the socket file when it binds, before it listens.
        wait_for(lambda: answers(forwarded), "socat listens")
        with Lucivo(path=str(forwarded)) as light:
            assert light.state()["connected"] is True
            light.channel(6).set(intensity=15, on=True)
            board.wait_for_request("@AW060150")
            board.wait_for_request("@AE06T")
    finally:
        bridge.terminate()
        bridge.wait(timeout=EVENTUALLY_S)
