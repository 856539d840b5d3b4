#!/usr/bin/env python3
"""Records data/recordings/legal_road.txt: a new player refuses the legal
terms asked at the first start, then goes by the pad through PLAY to the
collection's Options, down to their last row, Legal, and on the legal links
to Your personal data: the terms refused, that asks them again, and the
player accepts them this time; then Back through the legal links and the
options to the collection.

The road is found by screen names as the menu road's is. The recording
names the frames a test looks at in comment lines: "# refused F" (the
press that refuses), "# accepted F" (the press that accepts) and
"# frames N".

    scripts/record_legal_road.py build/release/app/pinball data/recordings/legal_road.txt
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from record_menu_road import (  # noqa: E402
    BACK, CONFIRM, DOWN, LEFT, RIGHT, SETTLE, TAIL, UP, Program, Step, keep_road, road_recording, top_screen)
from record_options_tour import walk_quick  # noqa: E402

COMMENT = [
    "A new player refuses the legal terms, is asked them again from the",
    "options' legal links (Your personal data) and accepts them, then goes",
    "back to the collection; written by scripts/record_legal_road.py.",
]

# The options' rows: the first press shows the focus on the first; Legal
# is the seventh. The legal links' rows: Your personal data is the fourth.
OPTIONS_ROWS = 7
LEGAL_ROWS = 4


def recording(presses, marks=None, frames=None):
    return road_recording(COMMENT, presses, marks, frames)


ROAD = [
    # The first press shows the focus (on Accept), right of it is Refuse.
    Step("legal terms", "main menu", "SpecialMsgBoxPopup", [CONFIRM, RIGHT, CONFIRM]),
    Step("main menu", "main menu", "StartupScreen", [UP, CONFIRM]),
    # As the skin road: down from the group's icon to the row of buttons,
    # left to Options.
    Step("collection", "main menu", "CollectionScreen", [CONFIRM, DOWN, DOWN, DOWN, LEFT, CONFIRM]),
    Step("options", "main menu", "OptionsScreen", [DOWN] * OPTIONS_ROWS + [CONFIRM], 2 * SETTLE),
    Step("legal links", "main menu", "LegalResourcesScreen", [DOWN] * LEGAL_ROWS + [CONFIRM], 2 * SETTLE),
    # The terms again: the first press shows the focus (on Accept), the
    # second accepts.
    Step("legal terms again", "main menu", "SpecialMsgBoxPopup", [CONFIRM, CONFIRM]),
    # Each first Back shows the focus, the second goes back.
    Step("legal links again", "main menu", "LegalResourcesScreen", [BACK, BACK]),
    Step("options again", "main menu", "OptionsScreen", [BACK, BACK], 2 * SETTLE),
]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, out = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        player = Program(os.path.abspath(program), work)
        presses, firsts = {}, {}
        frame = walk_quick(player, ROAD, presses, 0, lambda p: recording(p), firsts)
        marks = {"refused": firsts["legal terms"] + 60, "accepted": firsts["legal terms again"] + 30}
        frames = frame + SETTLE + TAIL
        text = recording(presses, marks, frames)
        keep_road(player, text, frames, out, "on the collection", lambda last: top_screen(last) == "CollectionScreen")
        print(f"{marks}, {frames} frames")


if __name__ == "__main__":
    main()
