#!/usr/bin/env python3
"""Records data/recordings/download_road.txt and download_update_road.txt:
a player's download, update and deletion of the second table through the
menus, against pinball-server on loopback, from one home whose terms were
accepted in a run before.

The first road goes from the collection through the demo table's group
to the second table ("Night Shift", offered for download) and its table
screen, presses Download, says yes to the size question, waits out the
progress box, presses Play (where Download stood), plays the downloaded
table for a few frames under its HUD and goes back to the collection
through the pause menu's Home. The second road, against a server that
offers the table's next version, opens the table screen again, presses
Update (the last row), says yes, waits out the download, then presses
Delete (the last row once the update is in) and confirms it, and goes
back to the collection.

The roads are found by screen names as the menu road's is; the downloads
are real transfers over loopback, which a headless run waits out within
a frame. Each recording names the frames a test looks at in comment
lines ("# name F") and its length ("# frames N").

    scripts/record_download_road.py build/release/app/pinball \\
        build/release/tools/localserver/pinball-server \\
        build/release/tools/localserver/downloads \\
        build/release/tools/localserver/downloads-update data/recordings
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from record_menu_road import BACK, CONFIRM, DOWN, HOME, PAUSE, RIGHT, SETTLE, TAIL, UP, Program, Step, Until, parse_trace, road_recording, walk  # noqa: E402

# Frames a download (its question, progress box and install) is given
# before the next press. The transfer is real, over loopback, but a
# headless run waits for its end within one frame, so the download ends at
# the same frame however busy the machine is.
DOWNLOAD = 240
# The terms' answer, as the tests give it in a run of their own.
TERMS = "pinball-input 2\n450 0 0 0 0 0 0 0 1 0 0 0 0 0\n451 0 0 0 0 0 0 0 0 0 0 0 0 0\n" \
        "470 0 0 0 0 0 0 0 1 0 0 0 0 0\n471 0 0 0 0 0 0 0 0 0 0 0 0 0\n"

FIRST_COMMENT = [
    "The second table downloaded from the table screen (its size question",
    "answered yes), played for a few frames, then back to the collection",
    "through the pause menu's Home; written by scripts/record_download_road.py.",
]
SECOND_COMMENT = [
    "The second table updated from its table screen and deleted there, then back",
    "to the collection; written by scripts/record_download_road.py.",
]

# The start-up screen's Play, then the collection: the first press shows
# the focus on the icon of the demo table's group, the second opens the
# group. There, once it has played out, the first press shows the focus on
# the demo table; right of it lies the second table.
TO_TABLE = [
    Step("main menu", "main menu", "StartupScreen", [UP, CONFIRM]),
    Step("collection", "main menu", "CollectionScreen", [CONFIRM, CONFIRM]),
    Step("group", "main menu", "CollectionGroupScreen", [CONFIRM, RIGHT, CONFIRM], 2 * SETTLE),
]
# Back from the table screen leads to the group: the first press shows the
# focus, the second goes back to the collection.
TO_COLLECTION = Step("group again", "main menu", "CollectionGroupScreen", [BACK, BACK], SETTLE)

# A message box is asked once it has come in: the first press shows its
# focus (on its first button), the second chooses it.
BOX = 60


def answer_yes(name):
    return Step(name, "main menu", "TableScreen", [CONFIRM, CONFIRM], BOX)


FIRST = TO_TABLE + [
    # The first press shows the focus on Download, the second presses it;
    # the size question's first button is yes.
    Step("table screen", "main menu", "TableScreen", [UP, CONFIRM]),
    answer_yes("size question"),
]
# Frames the downloaded table plays before the pause: enough for its HUD to
# come in, short of anything the ball does.
PLAY = 120
# Once installed, Play stands where Download stood, over the three hot-seat
# games; the rows were laid out anew, so the first press shows the focus on
# any: Up takes it to the first row, Play. A new player's first game starts
# with the controls tutorial, which Back skips; then the downloaded table
# plays for a few frames, and the pause menu's Home leads back to the
# collection.
FIRST_PLAY = [
    Step("table screen again", "main menu", "TableScreen", [UP] * 5 + [CONFIRM], DOWNLOAD),
    Until("tutorial", "main menu", "Tutorial", BACK),
    Step("table", "table", "-", [PAUSE], PLAY),
    # Home asks first whether to leave the game in play: the first press
    # shows the focus, the second leaves.
    Step("pause menu", "table", "PauseScreen", [HOME, CONFIRM, CONFIRM]),
]

# Installed, the second table stays in the group, right of the demo table.
SECOND = TO_TABLE + [
    # Update is the last of the five rows (under Play and the three
    # hot-seat games): the first press shows the focus on the first, Down
    # takes it down.
    Step("table screen", "main menu", "TableScreen", [UP] + [DOWN] * 4 + [CONFIRM]),
    answer_yes("size question"),
]
# The update in, Delete is the last row; the rows were laid out anew, so
# the first press shows the focus on any: Up takes it to the first row,
# Down to the last. Its question's first button deletes. Then back to the
# collection.
SECOND_DELETE = [
    Step("table screen updated", "main menu", "TableScreen", [UP] * 5 + [DOWN] * 4 + [CONFIRM], DOWNLOAD),
    answer_yes("delete question"),
    # The first press shows the focus, the second goes back.
    Step("table screen deleted", "main menu", "TableScreen", [BACK, BACK], DOWNLOAD),
    TO_COLLECTION,
]


class Server:
    """pinball-server on loopback with its state in `state`, serving
    `downloads`; its clock where a headless pinball's starts."""

    def __init__(self, program, state, downloads):
        os.makedirs(state, exist_ok=True)
        scenario = os.path.join(state, "clock.cfg")
        with open(scenario, "w") as f:
            f.write("Time = { Base = 1600000000 }\n")
        self.process = subprocess.Popen(
            [program, "--state", state, "--log", os.path.join(state, "server.log"), "--downloads", downloads,
             "--scenario", scenario], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        port = line.split("localhost:")[1].split(" ")[0]
        web = line.split("downloads at ")[1].split(",")[0].split(" ")[0]
        self.settings = ["--setting", f"GameServerAddress=localhost:{port}",
                         "--setting", f"GameServerCAFile={state}/ca.pem",
                         "--setting", f"CatalogueDownloadURL={web}",
                         "--setting", f"NotificationDownloadURL={web}",
                         "--setting", f"TableDownloadURL={web}/dlc/",
                         "--setting", f"InternetCheckAddress=localhost:{port}"]

    def stop(self):
        self.process.terminate()
        self.process.wait()


class HomeProgram(Program):
    """Runs pinball from a copy of `start` (a home folder) with the
    server's settings, keeping the player's files; the copy of the last
    run stays in `self.home_folder`."""

    def __init__(self, program, work, start, server):
        super().__init__(program, work)
        self.start, self.server, self.home_folder = start, server, None

    def home(self):
        home = tempfile.mkdtemp(dir=self.work)
        shutil.rmtree(home)
        shutil.copytree(self.start, home, symlinks=True)
        self.home_folder = home
        return home

    def arguments(self):
        return ["--keep-profile", *self.server.settings]


def road(player, steps, after, comment):
    """Walks `steps`, then `after`; answers the recording's text, which
    marks the press that starts the download ("# download F") and, when
    the road plays the table, a frame of play ("# hud F"), and its length."""
    presses = {}
    frame = walk(player, steps, presses, 0, lambda p: road_recording(comment, p))
    marks = {"download": frame - 1}
    frame = walk(player, after, presses, frame, lambda p: road_recording(comment, p))
    pauses = [f for f, word in presses.items() if word == PAUSE]
    if pauses:
        # A frame of play shortly before the pause press: the table and its
        # HUD on screen.
        marks["hud"] = max(pauses) - 30
    frames = frame + TAIL
    return road_recording(comment, presses, marks, frames), frames


def hot_seat_frames(trace):
    """The frames of a trace whose table plays a hot-seat race."""
    with open(trace) as f:
        return [line.split()[0] for line in f if not line.startswith("#") and " | race " in line]


def table_state(output):
    """The second table's closing line."""
    return next((line for line in output.splitlines() if line.startswith('pinball: table list: 92 ')), "")


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    program, server_program, downloads, update, out = [os.path.abspath(a) for a in sys.argv[1:]]
    with tempfile.TemporaryDirectory() as work:
        state = os.path.join(work, "server")
        start = os.path.join(work, "start")
        os.makedirs(start)
        # The terms accepted first, offline, as the tests do.
        with open(os.path.join(work, "terms.txt"), "w") as f:
            f.write(TERMS)
        env = dict(os.environ, DISPLAY="", WAYLAND_DISPLAY="", HOME=start,
                   XDG_DATA_HOME=start + "/.local/share", XDG_CACHE_HOME=start + "/.cache",
                   XDG_CONFIG_HOME=start + "/.config", XDG_STATE_HOME=start + "/.local/state")
        subprocess.run([program, "--headless", "--frames", "700", "--size", "90x160", "--input",
                        os.path.join(work, "terms.txt"), "--keep-profile", "--setting",
                        "GameServerAddress=localhost:1"], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

        server = Server(server_program, state, downloads)
        try:
            player = HomeProgram(program, work, start, server)
            first, frames = road(player, FIRST, FIRST_PLAY, FIRST_COMMENT)
            final = player.run(first, frames)
        finally:
            server.stop()
        if hot_seat_frames(os.path.join(work, "trace.txt")):
            sys.exit("the first road plays a hot-seat game, not the table on its own")
        if "installed" not in table_state(player.output):
            sys.exit(f"the first road leaves the second table uninstalled: {table_state(player.output)}")
        last = final[-1]
        if last["state"] != "main menu" or last["screens"] != "CollectionScreen":
            sys.exit(f"the first road does not end on the collection: {last}")
        with open(os.path.join(out, "download_road.txt"), "w") as f:
            f.write(first)
        after_first = os.path.join(work, "after-first")
        shutil.copytree(player.home_folder, after_first, symlinks=True)
        print(f"first road: {frames} frames", flush=True)

        server = Server(server_program, state, update)
        try:
            player = HomeProgram(program, work, after_first, server)
            second, frames = road(player, SECOND, SECOND_DELETE, SECOND_COMMENT)
            final = player.run(second, frames)
        finally:
            server.stop()
        if "state 3 " not in table_state(player.output):
            sys.exit(f"the second road does not return the table to downloadable: {table_state(player.output)}")
        last = final[-1]
        if last["state"] != "main menu" or last["screens"] != "CollectionScreen":
            sys.exit(f"the second road does not end on the collection: {last}")
        print(f"second road: {frames} frames", flush=True)

        with open(os.path.join(out, "download_update_road.txt"), "w") as f:
            f.write(second)


if __name__ == "__main__":
    main()
