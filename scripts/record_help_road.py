#!/usr/bin/env python3
"""Records data/recordings/help_road.txt: from a new player's start-up
through the legal terms to the collection, then by the pad alone down from
the grid to the row of buttons and along it to Help, which opens the
how-to-play book; there the pad's right turns a page and Back leaves the
book for the collection. Along the row again to Options, down their rows to
Tutorial, which starts the controls tutorial over the menus; each of its
boxes is confirmed until its last ends it and leads back to the options,
and Back leaves them for the collection.

The road is found by screen names as the menu road's is (its first steps
are this road's start). The recording names the frames a test looks at in
comment lines: "# book F" (the book open on its first page, before the
turn), "# turned F" (the book on its second page, before Back) and
"# frames N".

    scripts/record_help_road.py build/release/app/pinball data/recordings/help_road.txt
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from record_menu_road import (  # noqa: E402
    BACK, CONFIRM, DOWN, LEFT, RIGHT, SETTLE, TAIL, UP, Program, Step, Until, keep_road, road_recording, top_screen,
    walk)

# The options' rows: the first press shows the focus on the first;
# Tutorial is the fifth.
TUTORIAL_ROW = 5
# Frames a turned page is left to come to rest before it is looked at.
TURNED = 60

COMMENT = [
    "The collection's Help by the pad: the how-to-play book, a page turned,",
    "Back; then the options' Tutorial, each of its boxes confirmed, and Back to the collection;",
    "written by scripts/record_help_road.py.",
]


def recording(presses, marks=None, frames=None):
    return road_recording(COMMENT, presses, marks, frames)


ROAD = [
    Step("legal terms", "main menu", "SpecialMsgBoxPopup", [CONFIRM, CONFIRM]),
    Step("main menu", "main menu", "StartupScreen", [UP, CONFIRM]),
    # The first press shows the focus on the group's icon; down from the
    # grid's bottom row is the button below it (Trophies), right of that
    # Leaderboards and Help.
    Step("collection", "main menu", "CollectionScreen", [CONFIRM, DOWN, DOWN, DOWN, RIGHT, RIGHT, CONFIRM]),
    # The pad's right turns to the next page at once.
    Step("book", "main menu", "HelpScreen", [RIGHT], 2 * SETTLE),
]
# Once the page has come to rest: the first Back shows the focus, the
# second leads back to the collection.
BOOK_BACK = [Step("book turned", "main menu", "HelpScreen", [BACK, BACK], TURNED)]
TO_TUTORIAL = [
    # The focus comes back on Help; Options is three buttons left of it.
    Step("collection again", "main menu", "CollectionScreen", [LEFT, LEFT, LEFT, LEFT, CONFIRM]),
    Step("options", "main menu", "OptionsScreen", [DOWN] * TUTORIAL_ROW + [CONFIRM], 2 * SETTLE),
    # Each of the tutorial's boxes is confirmed until its last, Play, ends
    # it and the options come back.
    Until("tutorial", "main menu", "Tutorial", CONFIRM),
    # The first press shows the focus, the second goes back.
    Step("options again", "main menu", "OptionsScreen", [BACK, BACK]),
]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, out = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        player = Program(os.path.abspath(program), work)
        presses = {}
        frame = walk(player, ROAD, presses, 0, lambda p: recording(p))
        turn = sorted(presses)[-1]
        frame = walk(player, BOOK_BACK, presses, frame, lambda p: recording(p))
        back = sorted(presses)[-2]
        frame = walk(player, TO_TUTORIAL, presses, frame, lambda p: recording(p))
        # The book just before the turn, and the turned page at rest just
        # before Back.
        marks = {"book": turn - 1, "turned": back - 1}
        frames = frame + SETTLE + TAIL
        text = recording(presses, marks, frames)
        keep_road(player, text, frames, out, "on the collection", lambda last: top_screen(last) == "CollectionScreen",
                  lambda final: "" if any(top_screen(line) == "Tutorial" for line in final)
                  else "the road never shows the tutorial")
        print(f"{marks}, {frames} frames")


if __name__ == "__main__":
    main()
