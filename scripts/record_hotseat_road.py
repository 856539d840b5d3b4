#!/usr/bin/env python3
"""Records data/recordings/hotseat_road.txt: the menu road of
scripts/record_menu_road.py from start-up to the demo table's screen, where
the row below Play starts a hot-seat game of two players; after the
controls tutorial and the loading screen the two take turns on the demo
table, the first ball launched and every ball left to drain (the table
launches the next ones itself), until the game ends on the hot-seat result
screen, whose Home leads back to the collection.

The road is found by screen names as the menu road's is, so re-running
this after the menus change finds the new way. The recording names the
frames a test looks at in comment lines: "# table-screen F" (the table
screen at rest, its focus on the hot-seat row), "# first-player F" (the
first player's first ball), "# second-player F" (the second player's
first ball), "# result F" (the result screen with its rows in) and
"# frames N".

    scripts/record_hotseat_road.py build/release/app/pinball data/recordings/hotseat_road.txt
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from record_menu_road import (  # noqa: E402
    BACK, CONFIRM, DOWN, REST, ROAD, SETTLE, TAIL, UP, WAIT, Program, Step, Until, keep_road, road_recording,
    top_screen, walk)

# Frames the launch button is held.
LAUNCH_HOLD = 10
# Frames the whole game may take before the road gives up.
GAME = 6000
# Frames the result screen is left for its rows to come in.
ROWS_IN = 90

COMMENT = [
    "The menu road to the demo table's screen, then a hot-seat game of two",
    "players: the first ball launched, every ball drained, both players' turns, to the",
    "hot-seat result screen and its Home; written by scripts/record_hotseat_road.py.",
]

# The menu road to the table screen, then the second row: the first press
# shows the focus (on Play), Down moves it to the two players' row, and
# the next press starts their game; the controls tutorial follows for a new
# player.
TO_TABLE_SCREEN = [step for step in ROAD if step.screen not in ("TableScreen", "Tutorial")]
TABLE_SCREEN = Step("table screen", "main menu", "TableScreen", [UP, DOWN, CONFIRM])
TUTORIAL = Until("tutorial", "main menu", "Tutorial", CONFIRM)


def table_fields(text):
    """A traced frame's run, balls-left, player and players, or None."""
    head = text.partition("<")[0]
    words = head.replace("[", " ").replace("]", " ").split()
    if len(words) < 2 or words[1] == "-":
        return None
    body = head.split("{")[0]
    tail = body.rsplit("]", 1)[1].split() if "]" in body else body.split()[2:]
    return {"run": tail[1] == "1", "left": int(tail[2]), "player": int(tail[3]), "players": int(tail[4]),
            "over": tail[5] == "1"}


class HotseatProgram(Program):
    """A Program whose trace lines also carry the table's turn."""

    def run(self, text, frames, extra=()):
        lines = super().run(text, frames, extra)
        raw = [line for line in open(os.path.join(self.work, "trace.txt")) if not line.startswith("#")]
        for line, text_line in zip(lines, raw):
            line["turn"] = table_fields(text_line)
        return lines


def keep(trace):
    """With HOTSEAT_ROAD_DEBUG=FILE, each trace's frames as the script reads
    them go to FILE, to see where a road goes astray."""
    if os.environ.get("HOTSEAT_ROAD_DEBUG"):
        with open(os.environ["HOTSEAT_ROAD_DEBUG"], "w") as f:
            for i, line in enumerate(trace):
                f.write(f"{i} {line}\n")


def recording(presses, marks=None, frames=None):
    return road_recording(COMMENT, presses, marks, frames)


def launch_rows(launches):
    """frame -> the row's fields: the launch button held from each frame."""
    rows = {}
    for frame in launches:
        rows[frame] = ["0", "0", "1"] + ["0"] * 10
        rows.setdefault(frame + LAUNCH_HOLD, REST + ["0"] * 6)
    return rows


def with_launches(presses, launches, marks=None, frames=None):
    text = recording(presses, marks, frames)
    head, _, body = text.partition("# frame ")
    columns, _, rows = body.partition("\n")
    table = {int(line.split()[0]): line.split()[1:] for line in rows.splitlines() if line}
    table.update(launch_rows(launches))
    out = [head + "# frame " + columns]
    out += [" ".join([str(frame)] + table[frame]) for frame in sorted(table)]
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, out = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        player = HotseatProgram(os.path.abspath(program), work)
        presses = {}
        frame = walk(player, TO_TABLE_SCREEN, presses, 0, recording)
        # The table screen at rest: the frame before the move to the row.
        frame = walk(player, [TABLE_SCREEN], presses, frame, recording)
        table_screen = sorted(presses)[-1] - 1
        frame = walk(player, [TUTORIAL], presses, frame, recording)

        # The first ball is launched; it drains unflipped, the table
        # launches each next ball itself, and the turns pass until the game
        # ends. (More presses of the launch button while a ball plays can
        # leave it stuck.)
        trace = player.run(recording(presses), frame + WAIT)
        start = next((i for i in range(frame, len(trace)) if trace[i]["turn"] is not None), None)
        if start is None:
            sys.exit("the road never reaches the table")
        launches = [start + SETTLE]
        trace = player.run(with_launches(presses, launches), start + GAME)
        keep(trace)
        result = next((i for i in range(start, len(trace)) if trace[i]["screens"].split(",")[-1] == "HSResultScreen"),
                      None)
        if result is None:
            sys.exit(f"the game does not end in {GAME} frames: {trace[-1]}")
        if any(line["turn"] is not None and line["turn"]["players"] != 2 for line in trace[start:result]):
            sys.exit("the table does not play a game of two")
        launches = [at for at in launches if at < result]
        print(f"table at frame {start}, hot-seat result screen at {result}", flush=True)

        second = next((i for i in range(start, result) if trace[i]["turn"] is not None and
                       trace[i]["turn"]["player"] == 1), None)
        if second is None:
            sys.exit("no second player's turn")
        # Home: the pad's back (the screen's button 1), once its rows are in.
        rows_in = result + ROWS_IN
        presses[rows_in] = BACK
        marks = {"table-screen": table_screen, "first-player": start + SETTLE, "second-player": second + SETTLE,
                 "result": rows_in - 1}
        trace = player.run(with_launches(presses, launches), rows_in + WAIT)
        keep(trace)
        menu = next((i for i in range(rows_in, len(trace)) if trace[i]["state"] == "main menu" and
                     trace[i]["screens"].split(",")[-1] == "CollectionScreen"), None)
        if menu is None:
            sys.exit(f"Home does not lead back to the collection: {trace[-1]}")
        frames = menu + SETTLE + TAIL
        text = with_launches(presses, launches, marks, frames)
        keep_road(player, text, frames, out, "in the collection", lambda last: top_screen(last) == "CollectionScreen")
        print(f"{marks}, collection at {menu}, {frames} frames")


if __name__ == "__main__":
    main()
