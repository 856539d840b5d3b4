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

The road is found by screen names as the menu road's is, every run with a
fresh home against one server the script starts. A sign-in waits on the
server, so the steps after one settle for longer. The recording names the
frames a test looks at in comment lines: "# refused F", "# accepted F",
"# picked F" and "# frames N".

    scripts/record_signin_road.py build/release/app/pinball \
        build/release/tools/localserver/pinball-server data/recordings/signin_road.txt
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from record_menu_road import (  # noqa: E402
    BACK, CONFIRM, DOWN, LEFT, RIGHT, SETTLE, TAIL, UP, Program, Step, keep_road, road_recording, top_screen)
from record_options_tour import walk_quick  # noqa: E402

COMMENT = [
    "A new player online refuses the legal terms at the start; the",
    "collection's Leaderboards sign in to the game server and ask them again,",
    "accepted: the leaderboards, then the trophies, then the options' legal",
    "links' Your personal data with the device's account picked; written by",
    "scripts/record_signin_road.py, replayed against pinball-server.",
]

# Frames a screen that follows a sign-in or a server's answer is left to
# settle: the answer comes over loopback in real time while the headless
# frames run on.
ONLINE_SETTLE = 6 * SETTLE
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

    def run(self, text, frames, extra=()):
        return super().run(text, frames, [*self.settings, *extra])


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
                     "picked": firsts["picker"] + 30 * len(PICK)}
            frames = frame + SETTLE + TAIL
            text = recording(presses, marks, frames)
            keep_road(player, text, frames, out, "on the legal links",
                      lambda last: top_screen(last) == "LegalResourcesScreen")
        finally:
            server.stop()
        print(f"{marks}, {frames} frames")


if __name__ == "__main__":
    main()
