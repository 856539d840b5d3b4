#!/usr/bin/env python3
"""Records data/recordings/hud_road.txt: the menu road of
scripts/record_menu_road.py from start-up to the demo table, then the table
played under its HUD: the pause button (Escape in a window) opens the pause
screen over the table, Back on it resumes (the table counts down and plays
on), the pause button again, and Home on the pause screen (answering its
question to leave the game in play) leaves for the main menu through the
loading screen.

The road is found by screen names as the menu road's is (its ROAD list is
this road's start), so re-running this after the menus change finds the
new way. The recording names the frames a test looks at in comment lines:
"# hud F" (the table plays under its HUD), "# paused F" (the pause screen
is up), "# resumed F" (play goes on after the countdown) and "# frames N".

    scripts/record_hud_road.py build/release/app/pinball data/recordings/hud_road.txt
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from record_menu_road import (  # noqa: E402
    BACK, CONFIRM, PAUSE, ROAD, SETTLE, TAIL, WAIT, Program, Step, keep_road, road_recording, walk)

# The pause screen's Home (the pad's fourth face button, GUI button 3).
HOME = 0x8
# Frames the table plays under its HUD before it is paused, and the frames
# the resume countdown takes before play goes on.
PLAY = 240
COUNTDOWN = 400


COMMENT = [
    "The menu road into the demo table, then the table under its HUD:",
    "paused, resumed, paused again and left by Home for the main menu;",
    "written by scripts/record_hud_road.py.",
]


def recording(presses, marks=None, frames=None):
    return road_recording(COMMENT, presses, marks, frames)


# On the table, in the order the player meets them.
TABLE = [
    Step("table", "table", "-", [PAUSE], PLAY),
    Step("pause screen", "table", "PauseScreen", [BACK]),
    Step("playing again", "table", "-", [PAUSE], COUNTDOWN),
    # Home asks first whether to leave the game in play: the first press
    # shows the focus (on Continue), the second leaves.
    Step("pause screen again", "table", "PauseScreen", [HOME, CONFIRM, CONFIRM]),
]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, out = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        player = Program(os.path.abspath(program), work)
        presses = {}
        frame = walk(player, ROAD, presses, 0, lambda p: recording(p))
        frame = walk(player, TABLE, presses, frame, lambda p: recording(p))
        frames = frame + WAIT
        trace = player.run(recording(presses), frames)
        # The presses on the table, in order: pause, back, pause, home and
        # the question's two.
        table_presses = sorted(presses)[-6:]
        marks = {
            "hud": table_presses[0] - 1,
            "paused": table_presses[1] - 1,
            "resumed": table_presses[2] - 1,
        }
        home = table_presses[3]
        loading = next((i for i in range(home, len(trace)) if trace[i]["screens"].split(",")[-1] == "LoadingScreen"),
                       None)
        menu = next((i for i in range(home, len(trace)) if trace[i]["state"] == "main menu"), None)
        if loading is None or menu is None or menu < loading:
            sys.exit("Home does not reach the main menu through the loading screen")
        frames = menu + SETTLE + TAIL
        text = recording(presses, marks, frames)
        keep_road(player, text, frames, out, "on the main menu", lambda last: last["state"] == "main menu")
        print(f"{marks}, main menu at {menu}, {frames} frames")


if __name__ == "__main__":
    main()
