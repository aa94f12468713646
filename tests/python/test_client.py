"""The Python client against the real window and the board simulator."""

import json
import os
import subprocess
import tempfile
import threading
from pathlib import Path

import pytest

from conftest import BIN_DIR, EVENTUALLY_S, SOURCE_DIR, answers, started_scene, wait_for
from lucivo import (Lucivo, LucivoError, LucivoRunError, NotConnected, Refused, RunFailed, Sequence,
                    WindowGone)


def when_board_receives(board, request, action):
    """Carries out action on a thread of its own once the board has the request."""
    start = len(board.requests())

    def watch():
        wait_for(lambda: request in board.requests()[start:], f"the board receives {request!r}")
        action()

    threading.Thread(target=watch, daemon=True).start()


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
        report = Lucivo().connect().run(file.name)
    finally:
        os.unlink(file.name)
    assert report.ok and report.reason == "completed"
    lines = report.lines
    assert all(isinstance(s.lateness_ms, float) for s in report.switches if s.planned is not None)
    assert any("Channel:1 open" in line for line in lines)
    assert any("Channel:2 close" in line for line in lines)
    sent = board.requests()[start:]
    for request in ("@AW010250", "@AE01T", "@AW020750", "@AE02T", "@AE01F", "@AE02F"):
        assert request in sent
    assert sent.index("@AE01T") < sent.index("@AE01F")


def test_refusals_raise_with_their_code_and_reason(board):
    light = Lucivo().connect()
    for number in (0, -1, 9, 2.0, True):
        with pytest.raises(ValueError):
            light.channel(number)
    with pytest.raises(ValueError):
        light.channel(1).set(intensity=float("nan"))
    with pytest.raises(Refused) as out_of_range:
        light.call("channel.set", {"channel": 9, "on": True})
    assert (out_of_range.value.code, out_of_range.value.reason) == (-32004, "channel_unsupported")
    # The board it has is no fault to ask for again.
    assert light.connect_board(str(board.link), board="led")["connected"] is True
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


def test_a_ramp_reads_back_every_step_at_once(board):
    with Lucivo() as light:
        channel = light.channel(4)
        for tenths in range(0, 1001, 125):
            taken = channel.set(intensity=tenths / 10, on=True)
            assert taken["intensity"] == tenths / 10 and taken["on"] is True
            assert channel.intensity == tenths / 10
            assert f"@AW04{tenths:04d}" in board.requests()
        assert channel.is_on is True


def test_inline_sequences_run_and_their_faults_are_named(board):
    light = Lucivo().connect()
    start = len(board.requests())
    report = light.run([Sequence("expose").step(channel=5, intensity=12.5, on=0.2, wait=0.1)
                        .step(channel=6, intensity=30, on=0.1)])
    assert report.ok
    sent = board.requests()[start:]
    for request in ("@AW050125", "@AE05T", "@AE05F", "@AW060300", "@AE06T", "@AE06F"):
        assert request in sent
    with pytest.raises(Refused) as refused:
        light.load([[{"seqName": "bad", "channel": 12, "bUse": True, "value": 5}]])
    assert refused.value.code == -32006
    assert 'sequence 1 ("bad"), step 1: "channel" must be a whole number from 1 to 8' in refused.value.detail


def test_a_run_that_would_switch_nothing_is_refused(board):
    start = len(board.requests())
    with pytest.raises(RunFailed) as refused:
        Lucivo().connect().run([Sequence("none").step(channel=1, intensity=5, on=1, use=False)])
    assert refused.value.reason == "refused" and refused.value.detail
    assert not any(request.startswith(("@AE", "@AW")) for request in board.requests()[start:])


def test_run_raises_when_the_board_is_unplugged_and_its_end_is_said(board):
    light = Lucivo(timeout=30).connect()
    long_run = [Sequence("long").step(channel=1, intensity=25, on=0.2).step(channel=2, intensity=35, on=30, wait=0.5)]
    # A failed switch ends the run before polling finds the board gone, so
    # "connected" may still hold then: only the board's return says it is back.
    with light.events(["board.restored"], timeout=60) as restored:
        when_board_receives(board, "@AE01T", board.unplug)
        try:
            with pytest.raises(RunFailed) as failure:
                light.run(long_run, timeout=60)
        finally:
            board.replug()
        assert isinstance(failure.value, LucivoRunError)
        assert failure.value.reason in ("switch_failed", "board_lost")
        assert next(restored).kind == "board.restored"
    assert light.state()["connected"]


def test_a_stop_this_client_asks_for_returns_the_report(board):
    light = Lucivo().connect()
    when_board_receives(board, "@AE07T", light.stop)
    report = light.run([Sequence("long").step(channel=7, intensity=10, on=60)], timeout=60)
    assert report.reason == "stopped" and report.switched_off == [7]
    board.wait_for_request("@AE07F")


def test_leaving_with_all_off_on_exit_leaves_the_board_dark(board):
    with pytest.raises(KeyError):
        with Lucivo(all_off_on_exit=True) as light:
            light.channel(1).on()
            light.channel(8).set(intensity=60, on=True)
            raise KeyError("the script fails half-way")
    with Lucivo() as light:
        assert not any(channel["on"] for channel in light.state()["channels"])
    for request in ("@AE01F", "@AE08F"):
        board.wait_for_request(request)


def test_a_half_closing_shell_client_gets_its_answer(board):
    request = '{"jsonrpc":"2.0","id":7,"method":"channel.set","params":{"channel":3,"on":true}}'
    out = subprocess.run(["socat", "-t2", "-", f"UNIX-CONNECT:{Lucivo().path}"], input=request + "\n",
                         capture_output=True, text=True, timeout=EVENTUALLY_S, check=True).stdout
    answer = json.loads(out)
    assert answer["id"] == 7 and answer["result"]["on"] is True
    board.wait_for_request("@AE03T")


def test_the_socket_is_found_by_the_override_and_in_the_usual_order(scene, monkeypatch):
    _, window = scene
    monkeypatch.setenv("LUCIVO_SOCKET", str(window.socket_path))
    monkeypatch.setenv("XDG_RUNTIME_DIR", "/nonexistent")
    assert Lucivo().connect().state()["connected"] in (True, False)
    cli = subprocess.run([str(BIN_DIR / "lucivo-cli"), "--json", "state"], capture_output=True, text=True,
                         timeout=EVENTUALLY_S)
    # The window answers: its state, or that it has no board, never that no window answers.
    assert cli.returncode in (0, 3) and "no_window" not in cli.stdout, cli.stdout + cli.stderr
    monkeypatch.delenv("LUCIVO_SOCKET")
    monkeypatch.delenv("XDG_RUNTIME_DIR")
    from lucivo import client
    monkeypatch.setattr(client, "_private_folder", lambda path: path == f"/run/user/{os.getuid()}")
    assert client.default_socket_path() == f"/run/user/{os.getuid()}/lucivo/control.sock"
    monkeypatch.setattr(client, "_private_folder", lambda path: False)
    assert client.default_socket_path() == f"/tmp/lucivo-{os.getuid()}/control.sock"


def test_a_window_killed_during_a_run_raises_window_gone():
    with started_scene() as (simulator, window):
        light = Lucivo(str(window.socket_path), timeout=30).connect()
        light.connect_board(str(simulator.link), board="led")
        watching = light.events(["board.lost"], timeout=60)
        threading.Timer(1.0, window.kill).start()
        with pytest.raises(WindowGone):
            light.run([Sequence("long").step(channel=1, intensity=20, on=60)], timeout=60)
        with pytest.raises(WindowGone):
            light.state()
        # An event stream ends as the window goes, without an error.
        assert list(watching) == []


def test_the_readme_example_runs_twice_in_a_row(board):
    readme = (SOURCE_DIR / "README.md").read_text()
    example = readme.split("```python\n", 1)[1].split("```", 1)[0]
    for _ in range(2):
        exec(compile(example, "README.md", "exec"), {})
    sample = json.loads(readme.split("```json\n", 1)[1].split("```", 1)[0])
    loaded = Lucivo().connect().load(sample)
    assert (loaded["sequences"], loaded["switches"], loaded["notices"]) == (2, 6, [])
