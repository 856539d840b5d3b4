#!/usr/bin/env python3
"""Records data/recordings/options_tour.txt: from a new player's start-up
through the legal terms to the collection, then by the pad to its Options
and into every settings screen in turn (Audio, Visual, AFX, Controls), back
to the options after each, and back to the collection; then into the demo
table (its group, its screen, Play, the controls tutorial), where a tap on
the pause screen's Options shortcut opens the same options over the paused
table, the pad walks each settings screen once more and Back leads to the
pause screen; there the pad goes down the panel to its row of shortcuts and
along it to Help, the how-to-play book, where it turns a page; Back leaves
the book for the pause screen and Back again resumes the table.

The road is found by screen names as the menu road's is (its first steps
are this tour's start). The recording names the frames a test looks at in
comment lines: "# <screen> F" and "# table-<screen> F" for each settings
screen of the main menu and of the pause menu (the screen settled, before
the press that leaves it), "# options F" (the main menu's options before
their first row is opened), "# collection-focus F" (the collection with
the pad's focus on its Options), "# table-pause-focus F" (the pause screen
with the pad's focus on its first button), "# table-book F" and
"# table-turned F" (the
pause menu's book before the turn, and its turned page at rest before
Back) and "# frames N". A step that misses its screen prints the presses
so far.

    scripts/record_options_tour.py build/release/app/pinball data/recordings/options_tour.txt
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from record_menu_road import (  # noqa: E402
    BACK, CONFIRM, DOWN, GAP, LEFT, PAUSE, RIGHT, SETTLE, TAIL, UP, WAIT, Program, Step, Until, keep_road,
    press_until_gone, road_recording)


COMMENT = [
    "The collection's Options by the pad, each settings screen and back,",
    "then the demo table's pause menu's Options, each settings screen and",
    "back to the pause screen, whose row of shortcuts the pad walks to Help:",
    "the book, a page turned, Back, and back to the table; written by",
    "scripts/record_options_tour.py.",
]

# The settings screens in the options' order, by their rows.
SETTINGS = ["AudioSettingsScreen", "VisualSettingsScreen", "AFXSettingScreen", "ControlsScreen"]


# Where the pause screen's Options shortcut stands, as a share of the
# picture's width and height: the first of the row under the panel. The
# tour taps it (the mouse or a finger) and walks the row by the pad later.
OPTIONS_SHORTCUT = (0.13, 0.7375)
# Frames a turned page is left to come to rest before Back.
TURNED = 60
# Frames a tap is held.
TAP = 3
TAP_WORD = -1


def recording(presses, marks=None, frames=None):
    """The tour's recording: its presses, a press of TAP_WORD being a tap
    on the pause screen's Options shortcut."""
    words = {frame: word for frame, word in presses.items() if word != TAP_WORD}
    lines = road_recording(COMMENT, words, marks, frames).splitlines()
    head = [line for line in lines if not line[:1].isdigit()]
    rows = {int(line.split()[0]): line for line in lines if line[:1].isdigit()}
    x, y = OPTIONS_SHORTCUT
    for frame in (frame for frame, word in presses.items() if word == TAP_WORD):
        rows[frame] = f"{frame} " + " ".join(["0"] * 13) + f" T 1 {x} {y}"
        rows.setdefault(frame + TAP, f"{frame + TAP} " + " ".join(["0"] * 13))
    return "\n".join(head + [rows[frame] for frame in sorted(rows)]) + "\n"


def settings_steps(state):
    """The options of `state` and each settings screen in turn: the options
    come back with the focus hidden on their first row, which the first
    Down shows; each further Down walks a row. Each settings screen's first
    Back shows its focus, the second goes back to the options."""
    steps = []
    for row, screen in enumerate(SETTINGS):
        steps.append(Step(f"{state} options {row + 1}", state, "OptionsScreen", [DOWN] * (row + 1) + [CONFIRM],
                          2 * SETTLE))
        steps.append(Step(f"{state} {screen}", state, screen, [BACK, BACK], 2 * SETTLE))
    return steps


# In the main menu, in the order the player meets the screens.
MENUS = [
    Step("legal terms", "main menu", "SpecialMsgBoxPopup", [CONFIRM, CONFIRM]),
    Step("main menu", "main menu", "StartupScreen", [UP, CONFIRM]),
    # The first press shows the focus on the group's icon; down from the
    # grid's bottom row is the button below it (Trophies), left of that
    # Options.
    Step("collection", "main menu", "CollectionScreen", [CONFIRM, DOWN, DOWN, DOWN, LEFT, CONFIRM]),
] + settings_steps("main menu") + [
    # The first press shows the focus, the second goes back.
    Step("options back", "main menu", "OptionsScreen", [BACK, BACK], 2 * SETTLE),
    # Back in the collection the first press shows the focus on Options;
    # right of it is Trophies, below the group's icon (still selected), so
    # that three presses up and one confirm open the group.
    Step("collection again", "main menu", "CollectionScreen", [UP, RIGHT, UP, UP, UP, CONFIRM]),
    Step("group", "main menu", "CollectionGroupScreen", [CONFIRM, CONFIRM], 2 * SETTLE),
    Step("table screen", "main menu", "TableScreen", [UP, CONFIRM]),
    Until("tutorial", "main menu", "Tutorial", CONFIRM),
]

# On the table: pause, the pause screen's Options shortcut, the settings,
# back to the pause screen and on to the table.
TABLE = [
    Step("table", "table", "-", [PAUSE], 2 * SETTLE),
    # A tap on Options, the first of the shortcuts under the panel.
    Step("pause screen", "table", "PauseScreen", [TAP_WORD]),
] + settings_steps("table") + [
    Step("table options back", "table", "OptionsScreen", [BACK, BACK], 2 * SETTLE),
    # Back on the pause screen the first press shows the focus on Resume;
    # three more walk down the panel to Statistics, the next goes down to
    # the row of shortcuts (Trophies, the nearest under Statistics), and
    # right along it are Leaderboards and Help.
    Step("pause screen again", "table", "PauseScreen", [DOWN] * 5 + [RIGHT] * 2 + [CONFIRM]),
    # The pad's right turns to the next page at once.
    Step("table book", "table", "HelpScreen", [RIGHT], 2 * SETTLE),
    # Once the page has come to rest: the first Back shows the focus, the
    # second leads back to the pause screen.
    Step("table book turned", "table", "HelpScreen", [BACK, BACK], TURNED),
    # Back on the pause screen resumes the table.
    Step("pause screen last", "table", "PauseScreen", [BACK]),
]


# Frames a step first looks for its screen: each screen of the tour shows
# within a few hundred frames of the press before it, and a run that stops
# there is quicker; only a screen not found so is looked for as far as the
# menu road looks.
SHORT = 400


def walk_quick(player, steps, presses, frame, text, firsts):
    """As the menu road's walk, each step first looked for in a short run;
    `firsts` gets each step's first press by the step's name."""
    for step in steps:
        at = None
        for horizon in (SHORT, WAIT):
            trace = player.run(text(presses), frame + horizon)
            at = next((i for i in range(frame, len(trace)) if step.reached(trace[i])), None)
            if at is not None:
                break
        if at is None:
            sys.exit(f"the tour never reaches {step.name}")
        frame = at + step.settle
        if isinstance(step, Until):
            frame = press_until_gone(player, step, presses, frame, text)
        else:
            firsts[step.name] = frame
            for word in step.presses:
                presses[frame] = word
                frame += GAP
        print(f"{step.name} at frame {at}", flush=True)
    return frame


# The marks a test looks at: the main menu's options before their first
# row is opened, and each settings screen of both menus, settled, before
# the press that leaves it.
MARKS = {"options": "main menu options 1"}
MARKS.update({f"{screen}": f"main menu {screen}" for screen in SETTINGS})
MARKS.update({f"table-{screen}": f"table {screen}" for screen in SETTINGS})


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, out = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        player = Program(os.path.abspath(program), work)
        presses, firsts = {}, {}
        try:
            frame = walk_quick(player, MENUS, presses, 0, lambda p: recording(p), firsts)
            frame = walk_quick(player, TABLE, presses, frame, lambda p: recording(p), firsts)
        except SystemExit:
            print(",".join(f"{f}:{w:x}" for f, w in sorted(presses.items())))
            raise
        marks = {name: firsts[step] - 1 for name, step in MARKS.items()}
        # The collection's Options under the pad's focus, just before the
        # press that opens it (its step's sixth), and the pause screen with
        # its first button focused by the first press, just before the
        # second.
        marks["collection-focus"] = firsts["collection"] + 5 * GAP - 1
        marks["table-pause-focus"] = firsts["pause screen again"] + GAP - 1
        # The book just before the turn, and the turned page at rest just
        # before Back.
        marks["table-book"] = firsts["table book"] - 1
        marks["table-turned"] = firsts["table book turned"] - 1
        frames = frame + SETTLE + TAIL
        text = recording(presses, marks, frames)
        keep_road(player, text, frames, out, "on the table in play",
                  lambda last: last["state"] == "table" and last["screens"] == "-")
        print(f"{marks}, {frames} frames")


if __name__ == "__main__":
    main()
