#!/usr/bin/env python3
"""Records data/recordings/skin_road.txt: from a new player's start-up
through the legal terms to the collection, then a tap on its Options, and a
tap on their last row, Table skin, which opens the skin selector of the demo
table (the table of the group under the focus); there the pad moves the
focus down to the night skin and chooses it, which colours the menus and
leads back to the options, and Back leaves them for the collection. (The
pad's directions do not reach the collection's Options nor the options'
last row, hence the taps.)

The road is found by screen names as the menu road's is (its first steps
are this road's start). The recording names the frames a test looks at in
comment lines: "# options F" (the options before the choice), "# chosen F"
(the press that chooses the night skin), "# options-again F" (the options
after it, the new colours settled) and "# frames N".

    scripts/record_skin_road.py build/release/app/pinball data/recordings/skin_road.txt
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from record_menu_road import BACK, CONFIRM, DOWN, HOLD, SETTLE, TAIL, UP, Program, Step, walk  # noqa: E402

REST = ["0"] * 7
# A tap: a finger down for HOLD frames at a place of the screen (0 to 1 from
# the left and from the top).
TAP = "tap"
OPTIONS_AT = (0.09, 0.845)
SKINS_ROW_AT = (0.45, 0.64)
# Frames the new colours take to settle (a full change takes a second).
SETTLED = 90


def recording(presses, marks=None, frames=None):
    lines = [
        "pinball-input 2",
        "# The collection's Options, their table skins, the night skin chosen",
        "# and Back to the collection; written by scripts/record_skin_road.py.",
    ]
    for name, frame in (marks or {}).items():
        lines.append(f"# {name} {frame}")
    if frames is not None:
        lines.append(f"# frames {frames}")
    lines.append("# frame left right launch nudge-x nudge-y start view buttons axis0 axis1 axis2 axis3 keys")
    rows = {}
    for frame, word in presses.items():
        if isinstance(word, tuple):
            rows[frame] = REST + ["0"] * 6 + ["T", "1", f"{word[1]}", f"{word[2]}"]
        else:
            rows[frame] = REST + [f"{word:x}", "0", "0", "0", "0", "0"]
        rows.setdefault(frame + HOLD, REST + ["0"] * 6)
    for frame in sorted(rows):
        lines.append(" ".join([str(frame)] + rows[frame]))
    return "\n".join(lines) + "\n"


ROAD = [
    Step("legal terms", "main menu", "SpecialMsgBoxPopup", [CONFIRM, CONFIRM]),
    Step("main menu", "main menu", "StartupScreen", [UP, CONFIRM]),
    # The first press shows the focus on the group's icon, which selects
    # it (the demo table is its first table); the tap opens the options.
    Step("collection", "main menu", "CollectionScreen", [CONFIRM, (TAP, *OPTIONS_AT)]),
    Step("options", "main menu", "OptionsScreen", [(TAP, *SKINS_ROW_AT)], 2 * SETTLE),
    # The focus starts on the classic skin; the first press shows it, the
    # night skin is below it.
    Step("skin selector", "main menu", "SkinSelectorScreen", [DOWN, DOWN, CONFIRM], 2 * SETTLE),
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
        chosen, skins_tap = ordered[-1], ordered[-4]
        frame = walk(player, BACK_HOME, presses, frame, lambda p: recording(p))
        back = sorted(presses)[-2]
        # The options just before the tap that leaves them, and again once
        # the chosen skin's colours have settled, before the first Back.
        marks = {"options": skins_tap - 1, "chosen": chosen, "options-again": back - 1}
        frames = frame + SETTLE + TAIL
        text = recording(presses, marks, frames)
        final = player.run(text, frames)
        if final[-1]["screens"].split(",")[-1] != "CollectionScreen":
            sys.exit(f"the road does not end on the collection: {final[-1]}")
        with open(out, "w") as f:
            f.write(text)
        print(f"{marks}, {frames} frames")


if __name__ == "__main__":
    main()
