#!/usr/bin/env python3
"""Records data/recordings/signin_road.txt: a new player, online against
pinball-server, refuses the legal terms asked at the first start, so the
game server is not signed in. PLAY opens the collection; its Leaderboards
button signs in to the game server in the foreground and asks the terms
again, which the player accepts this time: the leaderboards open. Back,
then Trophies (signed in now, they open at once), Back, then the options'
Legal row and the legal links' Your personal data, which asks which
account's data (the device's is picked), fetches the server's one-time
token and asks the desktop's browser to open the page (headless there is
none: the run's closing lines name the address asked, without its query).
Back through the options to the collection, into the demo table (its group,
its screen, Play, the controls tutorial); the table is paused, and the
pause screen's row of shortcuts leads to the Leaderboards, Back, then to
the Trophies, Back, and Back again resumes the table.

The road is found by screen names as the menu road's is, every run with a
fresh home against one server the script starts. A headless replay meets
each answer of the server on the frame that awaits it, so the steps after
a sign-in settle no longer than any other. The recording names the frames
a test looks at in comment lines: "# refused F", "# accepted F",
"# picked F", "# leaderboards F", "# trophies F", "# table-leaderboards F"
and "# table-trophies F" (the main menu's and the pause menu's
leaderboards and trophies, settled, before the press that leaves them) and
"# frames N".

    scripts/record_signin_road.py build/release/app/pinball \
        build/release/tools/localserver/pinball-server data/recordings/signin_road.txt
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from record_menu_road import (  # noqa: E402
    BACK, CONFIRM, DOWN, LEFT, PAUSE, RIGHT, SETTLE, TAIL, UP, Program, Step, Until, keep_road, road_recording)
from record_options_tour import walk_quick  # noqa: E402

COMMENT = [
    "A new player online refuses the legal terms at the start; the",
    "collection's Leaderboards sign in to the game server and ask them again,",
    "accepted: the leaderboards, then the trophies, then the options' legal",
    "links' Your personal data with the device's account picked; then the",
    "demo table, paused: the pause screen's Leaderboards and Trophies, and",
    "back to the table; written by scripts/record_signin_road.py, replayed",
    "against pinball-server.",
]

# Frames a screen that follows a sign-in or a server's answer is left to
# settle: the frames wait for the answers, so no longer than its own
# appearance takes.
ONLINE_SETTLE = 2 * SETTLE
# The options' rows: Legal is the seventh; the legal links' rows: Your
# personal data is the fourth.
OPTIONS_ROWS = 7
LEGAL_ROWS = 4
# The account picker's presses after the one that shows its focus: down its
# list to the device's account, which is picked.
PICK = [DOWN, DOWN, CONFIRM]

ROAD = [
    # The first press shows the focus (on Accept), right of it is Refuse.
    Step("legal terms", "main menu", "SpecialMsgBoxPopup", [CONFIRM, RIGHT, CONFIRM]),
    Step("main menu", "main menu", "StartupScreen", [UP, CONFIRM]),
    # Down from the group's icon to the row of buttons lands on Trophies;
    # right of it are the Leaderboards.
    Step("collection", "main menu", "CollectionScreen", [CONFIRM, DOWN, DOWN, DOWN, RIGHT, CONFIRM]),
    # The sign-in's terms: the first press shows the focus (on Accept).
    Step("sign-in terms", "main menu", "SpecialMsgBoxPopup", [CONFIRM, CONFIRM], ONLINE_SETTLE),
    # Each first Back shows the focus, the second goes back.
    Step("leaderboards", "main menu", "LBScreen", [BACK, BACK], ONLINE_SETTLE),
    # Back in the collection the first press shows the focus where it was
    # (the row goes round at its ends): left of the Leaderboards are the
    # Trophies, left of those Options.
    Step("collection again", "main menu", "CollectionScreen", [LEFT, LEFT, CONFIRM]),
    Step("trophies", "main menu", "TrophyScreen", [BACK, BACK], 2 * SETTLE),
    Step("collection for options", "main menu", "CollectionScreen", [LEFT, LEFT, CONFIRM]),
    Step("options", "main menu", "OptionsScreen", [DOWN] * OPTIONS_ROWS + [CONFIRM], 2 * SETTLE),
    Step("legal links", "main menu", "LegalResourcesScreen", [DOWN] * LEGAL_ROWS + [CONFIRM], 2 * SETTLE),
    # The account picker: the first press shows the focus.
    Step("picker", "main menu", "SpecialMsgBoxPopup", [CONFIRM] + PICK, ONLINE_SETTLE),
    # Back to the options, then to the collection: a first Back may only
    # show the focus, so Back is pressed until the screen has gone.
    Until("legal links back", "main menu", "LegalResourcesScreen", BACK, 2 * SETTLE),
    Until("options back", "main menu", "OptionsScreen", BACK, 2 * SETTLE),
    # Back in the collection the first press shows the focus on Options;
    # right of it is Trophies, below the group's icon (still selected), so
    # that three presses up and one confirm open the group.
    Step("collection to group", "main menu", "CollectionScreen", [UP, RIGHT, UP, UP, UP, CONFIRM]),
    Step("group", "main menu", "CollectionGroupScreen", [CONFIRM, CONFIRM], 2 * SETTLE),
    Step("table screen", "main menu", "TableScreen", [UP, CONFIRM]),
    Until("tutorial", "main menu", "Tutorial", CONFIRM),
    Step("table", "table", "-", [PAUSE], 2 * SETTLE),
    # The first press shows the focus on Resume; three more walk down the
    # panel to Statistics, the next goes down to the row of shortcuts
    # (Trophies, the nearest under Statistics), and right of it are the
    # Leaderboards.
    Step("pause screen", "table", "PauseScreen", [DOWN] * 5 + [RIGHT, CONFIRM]),
    Step("table leaderboards", "table", "LBScreen", [BACK, BACK], ONLINE_SETTLE),
    # Back on the pause screen the first press shows the focus where it was;
    # left of the Leaderboards are the Trophies.
    Step("pause screen for trophies", "table", "PauseScreen", [LEFT, LEFT, CONFIRM]),
    Step("table trophies", "table", "TrophyScreen", [BACK, BACK], 2 * SETTLE),
    # Back on the pause screen resumes the table.
    Step("pause screen last", "table", "PauseScreen", [BACK]),
]


def recording(presses, marks=None, frames=None):
    return road_recording(COMMENT, presses, marks, frames)


class Server:
    """pinball-server with a state folder of its own; the settings that
    point the program at it."""

    def __init__(self, program, state):
        self.process = subprocess.Popen([program, "--state", state, "--log", state + "/server.log"],
                                        stdout=subprocess.PIPE, text=True)
        first = self.process.stdout.readline()
        port = first.split("localhost:")[1].split()[0].rstrip(",") if "localhost:" in first else ""
        port = "".join(c for c in port if c.isdigit())
        if not port:
            self.process.terminate()
            sys.exit(f"pinball-server did not start: {first}")
        self.settings = ["--setting", f"GameServerAddress=localhost:{port}",
                         "--setting", f"GameServerCAFile={state}/ca.pem",
                         "--setting", f"InternetCheckAddress=localhost:{port}"]

    def stop(self):
        self.process.terminate()
        self.process.wait()


class OnlineProgram(Program):
    def __init__(self, program, work, settings):
        super().__init__(program, work)
        self.settings = settings

    def arguments(self):
        return list(self.settings)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    program, server_program, out = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        state = os.path.join(work, "server")
        os.makedirs(state)
        server = Server(os.path.abspath(server_program), state)
        try:
            player = OnlineProgram(os.path.abspath(program), work, server.settings)
            presses, firsts = {}, {}
            frame = walk_quick(player, ROAD, presses, 0, lambda p: recording(p), firsts)
            marks = {"refused": firsts["legal terms"] + 60, "accepted": firsts["sign-in terms"] + 30,
                     "picked": firsts["picker"] + 30 * len(PICK), "leaderboards": firsts["leaderboards"] - 1,
                     "trophies": firsts["trophies"] - 1,
                     "table-leaderboards": firsts["table leaderboards"] - 1,
                     "table-trophies": firsts["table trophies"] - 1}
            frames = frame + SETTLE + TAIL
            text = recording(presses, marks, frames)
            keep_road(player, text, frames, out, "on the table in play",
                      lambda last: last["state"] == "table" and last["screens"] == "-")
        finally:
            server.stop()
        print(f"{marks}, {frames} frames")


if __name__ == "__main__":
    main()
