#!/usr/bin/env python3
"""Records data/recordings/skin_road.txt: from a new player's start-up
through the legal terms to the collection, then by the pad alone down from
the grid to the row of buttons and left to its Options; there the pad walks
down every row to the last, Table skin, which opens the skin selector of the
demo table (the table of the group under the focus); there the pad moves the
focus down to the night skin and chooses it, which colours the menus and
leads back to the options, and Back leaves them for the collection.

The road is found by screen names as the menu road's is (its first steps
are this road's start). The recording names the frames a test looks at in
comment lines: "# terms F" (the terms box, its first button focused), "#
options F" (the options before the walk down their rows, whose captions
then read from the top in the options' order), "# selector F" (the skin
selector, the night skin focused), "# chosen F"
(the press that chooses the night skin), "# options-again F" (the options
after it, the new colours settled) and "# frames N".

    scripts/record_skin_road.py build/release/app/pinball data/recordings/skin_road.txt
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from record_menu_road import (  # noqa: E402
    BACK, CONFIRM, DOWN, LEFT, RIGHT, SETTLE, TAIL, UP, Program, Step, keep_road, road_recording, top_screen, walk)

# Frames the new colours take to settle (a full change takes a second).
SETTLED = 90
# The options' rows: the first press shows the focus on the first; Table
# skin is the sixth.
ROWS = 6


COMMENT = [
    "The collection's Options by the pad, down their rows to the table skins,",
    "the night skin chosen",
    "and Back to the collection; written by scripts/record_skin_road.py.",
]


def recording(presses, marks=None, frames=None):
    return road_recording(COMMENT, presses, marks, frames)


ROAD = [
    Step("legal terms", "main menu", "SpecialMsgBoxPopup", [CONFIRM, CONFIRM]),
    Step("main menu", "main menu", "StartupScreen", [UP, CONFIRM]),
    # The first press shows the focus on the group's icon, which selects
    # it (the demo table is its first table); down from the grid's bottom
    # row is the button below it (Trophies), left of that Options.
    Step("collection", "main menu", "CollectionScreen", [CONFIRM, DOWN, DOWN, DOWN, LEFT, CONFIRM]),
    # The first press shows the focus on the first row; Down alone walks
    # to the last, Table skin.
    Step("options", "main menu", "OptionsScreen", [DOWN] * ROWS + [CONFIRM], 2 * SETTLE),
    # The focus starts on the classic skin; the first press shows it, the
    # night skin is right of it.
    Step("skin selector", "main menu", "SkinSelectorScreen", [RIGHT, RIGHT, CONFIRM], 2 * SETTLE),
]
# The first press shows the focus, the second goes back.
BACK_HOME = [Step("options again", "main menu", "OptionsScreen", [BACK, BACK], SETTLED)]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, out = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        player = Program(os.path.abspath(program), work)
        presses = {}
        frame = walk(player, ROAD, presses, 0, lambda p: recording(p))
        ordered = sorted(presses)
        # The selector's three presses follow the options' rows and confirm.
        chosen, first_row = ordered[-1], ordered[-4 - ROWS]
        frame = walk(player, BACK_HOME, presses, frame, lambda p: recording(p))
        back = sorted(presses)[-2]
        # The options just before the first Down on them, and again once
        # the chosen skin's colours have settled, before the first Back.
        # The terms box with the focus on its first button, just before it
        # is pressed, and the selector with the focus on the night skin.
        terms = ordered[1]
        marks = {"terms": terms - 1, "options": first_row - 1, "selector": chosen - 1, "chosen": chosen,
                 "options-again": back - 1}
        frames = frame + SETTLE + TAIL
        text = recording(presses, marks, frames)
        keep_road(player, text, frames, out, "on the collection", lambda last: top_screen(last) == "CollectionScreen")
        print(f"{marks}, {frames} frames")


if __name__ == "__main__":
    main()
