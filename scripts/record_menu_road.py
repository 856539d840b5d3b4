#!/usr/bin/env python3
"""Records data/recordings/menu_road.txt: from a new player's start-up
through the legal terms and the menus (the table collection, the demo
table's group and the table's screen) into the demo table, then the demo
game of data/recordings/demo_game.txt, then its result screen: the count-up
is left to finish, and Restart (the first focus) starts the table again;
then the pause menu's Home leads back to the collection.

Headless play is deterministic, so the road is found by replaying it: the
program runs with the recording so far and its trace, each step waits until
the trace shows its screen, lets the screen settle and presses its pad
buttons; once the table plays, the demo game follows, shifted to the
frame the table starts on. The demo game must end with the score it has
when played with --table, the result screen must follow, the table must
start again and Home must reach the collection; the script checks that. Run it again whenever
the menus or the demo game change:

    scripts/record_menu_road.py build/release/app/pinball \
        build/release/content/demotable/table data/recordings/demo_game.txt \
        data/recordings/menu_road.txt
"""

import os
import subprocess
import sys
import tempfile

# Gamepad 0's button bits (Jy::GamepadButton): the menus' confirm, back and
# home, the four directions and pause.
CONFIRM, BACK, HOME = 0x1, 0x2, 0x8
DOWN, RIGHT, LEFT, UP = 0x10, 0x20, 0x40, 0x80
PAUSE = 0x400

# Frames a screen is left to settle (its appearance played) before a press,
# and between two presses of one step.
SETTLE = 30
GAP = 30
# Frames a press is held.
HOLD = 1
# Frames a step may wait for its screen.
WAIT = 1500
# Frames the result screen is left to count its values up before a press.
COUNT_UP = 300
# Frames the run goes on after the last press.
TAIL = 120


class Step:
    """Waits for a game state whose active screens end with `screen` (any
    screen when None), lets it settle for `settle` frames, then presses
    `presses` one after another."""

    def __init__(self, name, state, screen, presses, settle=SETTLE):
        self.name, self.state, self.screen, self.presses = name, state, screen, presses
        self.settle = settle

    def reached(self, line):
        if line["state"] != self.state:
            return False
        return self.screen is None or line["screens"].split(",")[-1] == self.screen


class Until(Step):
    """Waits for `screen` like a Step, then presses `word` every GAP frames
    for as long as it stays the active screen: the controls tutorial takes
    as many presses as it has boxes, found by replaying."""

    LIMIT = 60

    def __init__(self, name, state, screen, word, settle=SETTLE):
        super().__init__(name, state, screen, [word], settle)


# The road from start-up to the table, in the order the player meets the
# screens.
ROAD = [
    # A new player is asked the legal terms first, over the main menu: the
    # first press shows the focus (on accept), the second accepts.
    Step("legal terms", "main menu", "SpecialMsgBoxPopup", [CONFIRM, CONFIRM]),
    # The first press only shows the focus (on PLAY); the second presses it.
    Step("main menu", "main menu", "StartupScreen", [UP, CONFIRM]),
    # The first press shows the focus on the icon of the demo table's
    # group, which selects it; the second opens the group's collection.
    Step("collection", "main menu", "CollectionScreen", [CONFIRM, CONFIRM]),
    # There, once the collection has played out, the first press shows the
    # focus on the demo table's icon; the second presses it.
    Step("group", "main menu", "CollectionGroupScreen", [CONFIRM, CONFIRM], 2 * SETTLE),
    # The first press shows the focus (on Play); the second presses it.
    Step("table screen", "main menu", "TableScreen", [UP, CONFIRM]),
    # A new player's first game starts with the controls tutorial: each of
    # its boxes is confirmed until the loading screen takes over.
    Until("tutorial", "main menu", "Tutorial", CONFIRM),
]


# After game over, in the order the player meets them.
AFTER = [
    # The first press only shows the focus (on Restart); the second presses it.
    Step("result screen", "table", "ResultScreen", [CONFIRM, CONFIRM], COUNT_UP),
    # The new game is paused, and Home leaves it for the main menu.
    Step("table again", "table", "-", [PAUSE]),
    Step("pause menu", "table", "PauseScreen", [HOME]),
]


def parse_trace(path):
    """Per frame: the game state, the active screens and whether the table
    plays; the table's score and game over when it does."""
    out = []
    for text in open(path):
        if text.startswith("#"):
            continue
        head, _, rest = text.partition("<")
        menus = rest.split(">")[0].split("|")
        words = head.replace("[", " ").replace("]", " ").split()
        line = {"state": menus[0].strip(), "screens": menus[1].strip(), "table": words[1] != "-"}
        if line["table"]:
            # The tail after the balls and the view: score run left player players over.
            body = head.split("{")[0]
            tail = body.rsplit("]", 1)[1].split() if "]" in body else body.split()[2:]
            line["score"], line["over"] = int(tail[0]), tail[5] == "1"
        out.append(line)
    return out


def read_demo(path):
    """The demo game's frame lines (format 1) as (frame, fields)."""
    lines = open(path).read().splitlines()
    if not lines or lines[0] != "pinball-input 1":
        sys.exit(f"{path}: not a recording of format 1")
    out = []
    for text in lines[1:]:
        fields = text.split()
        if not fields or fields[0].startswith("#"):
            continue
        out.append((int(fields[0]), fields[1:8]))
    return out


REST = ["0"] * 7


COLUMNS = "# frame left right launch nudge-x nudge-y start view buttons axis0 axis1 axis2 axis3 keys"


def press_rows(presses):
    """frame -> the row's fields: each press (a button word) held for HOLD
    frames, then let go."""
    rows = {}
    for frame, word in presses.items():
        rows[frame] = REST + [f"{word:x}", "0", "0", "0", "0", "0"]
        rows.setdefault(frame + HOLD, REST + ["0"] * 6)
    return rows


def top_screen(line):
    """The topmost screen of a trace line."""
    return line["screens"].split(",")[-1]


def keep_road(player, text, frames, out, where, ends, fault=None):
    """Replays a finished recording once more and writes it to `out` when
    its last trace line `ends` the road (otherwise stops: the road does not
    end `where`) and `fault`, given the replay's trace lines, names nothing
    wrong; answers those lines."""
    final = player.run(text, frames)
    if not ends(final[-1]):
        sys.exit(f"the road does not end {where}: {final[-1]}")
    problem = fault(final) if fault else ""
    if problem:
        sys.exit(problem)
    with open(out, "w") as f:
        f.write(text)
    return final


def road_recording(comment, presses, marks=None, frames=None):
    """A road's recording: its comment lines, the frames a test looks at
    ("# name F"), its length and the rows of its presses."""
    lines = ["pinball-input 2"] + [f"# {line}" for line in comment]
    for name, frame in (marks or {}).items():
        lines.append(f"# {name} {frame}")
    if frames is not None:
        lines.append(f"# frames {frames}")
    lines.append(COLUMNS)
    rows = press_rows(presses)
    for frame in sorted(rows):
        lines.append(" ".join([str(frame)] + rows[frame]))
    return "\n".join(lines) + "\n"


def recording(presses, demo, shift, seed=None, frames=None):
    """presses: frame -> button word, each for HOLD frames; the demo game's
    lines follow, shifted by `shift` frames."""
    lines = [
        "pinball-input 2",
        "# The road from start-up through the menus into the demo table, then the",
        "# demo game and its result screen, which restarts the table, then pause",
        "# and Home back to the collection; written by scripts/record_menu_road.py.",
    ]
    if frames is not None:
        lines.append(f"# frames {frames}: the road's whole run")
    lines.append(COLUMNS)
    if seed is not None:
        # The demo game's seed, as the table took it when played on its own.
        lines.append(f"seed {seed}")
    rows = press_rows(presses)
    for frame, fields in demo:
        rows[frame + shift] = fields + ["0"] * 6
    for frame in sorted(rows):
        lines.append(" ".join([str(frame)] + rows[frame]))
    return "\n".join(lines) + "\n"


class Program:
    def __init__(self, program, work):
        self.program, self.work = program, work

    def home(self):
        """The home folder of the next run: a fresh one every run, so that
        the player's files of one run do not lead the next one elsewhere."""
        return tempfile.mkdtemp(dir=self.work)

    def arguments(self):
        """What the runs add to the headless replay's command line."""
        return []

    def run(self, text, frames, extra=()):
        rec = os.path.join(self.work, "road.txt")
        trace = os.path.join(self.work, "trace.txt")
        with open(rec, "w") as f:
            f.write(text)
        home = self.home()
        env = dict(os.environ, DISPLAY="", WAYLAND_DISPLAY="", HOME=home,
                   XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache",
                   XDG_CONFIG_HOME=home + "/.config", XDG_STATE_HOME=home + "/.local/state")
        done = subprocess.run([self.program, "--headless", "--frames", str(frames), "--size", "180x320",
                               "--input", rec, "--trace", trace, *self.arguments(), *extra],
                              env=env, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.output = done.stdout
        self.seed = next((int(line.split()[-1]) for line in done.stdout.splitlines()
                          if line.startswith("pinball: table: seed ")), None)
        return parse_trace(trace)


def walk(player, steps, presses, frame, text):
    """Adds each step's presses to `presses` from `frame` on, replaying
    text(presses) to find where each step's screen shows; answers the
    frame after the last press."""
    for step in steps:
        trace = player.run(text(presses), frame + WAIT)
        at = next((i for i in range(frame, len(trace)) if step.reached(trace[i])), None)
        if at is None:
            sys.exit(f"the road never reaches {step.name}")
        frame = at + step.settle
        if isinstance(step, Until):
            frame = press_until_gone(player, step, presses, frame, text)
            print(f"{step.name} at frame {at}", flush=True)
            continue
        for word in step.presses:
            presses[frame] = word
            frame += GAP
        print(f"{step.name} at frame {at}", flush=True)
    return frame


def press_until_gone(player, step, presses, frame, text):
    """Presses the step's word every GAP frames from `frame` while its
    screen stays; answers the frame after the last press."""
    for _ in range(Until.LIMIT):
        trace = player.run(text(presses), frame + 1)
        if not step.reached(trace[frame]):
            return frame
        presses[frame] = step.presses[0]
        frame += GAP
    sys.exit(f"{step.name} does not end after {Until.LIMIT} presses")


def demo_frames(demo):
    return max(frame for frame, _ in demo) + 1


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    program, table, demo_path, out = sys.argv[1:]
    demo = read_demo(demo_path)
    with tempfile.TemporaryDirectory() as work:
        player = Program(os.path.abspath(program), work)
        # The demo game as its own recording plays it: its frames from the
        # table's first traced frame, and its score.
        with open(demo_path) as f:
            alone = player.run(f.read(), 2800, ["--table", os.path.abspath(table)])
        first_alone = next(i for i, line in enumerate(alone) if line["table"])
        score = alone[-1]["score"]
        seed = player.seed

        presses = {}
        frame = walk(player, ROAD, presses, 0, lambda p: recording(p, [], 0))

        trace = player.run(recording(presses, [], 0), frame + WAIT)
        start = next((i for i, line in enumerate(trace) if line["table"]), None)
        if start is None:
            sys.exit("the road never reaches the table")
        shift = start - first_alone
        print(f"table at frame {start}", flush=True)
        # The demo game ends as it does alone; its result screen follows.
        frame = shift + 2800
        trace = player.run(recording(presses, demo, shift, seed), frame + WAIT)
        over = next((i for i in range(start, len(trace)) if trace[i]["table"] and trace[i]["over"]), None)
        if over is None or trace[over]["score"] != score:
            sys.exit(f"the demo game ends with {trace[-1]['score']} on the road, {score} alone")
        frame = walk(player, AFTER, presses, over, lambda p: recording(p, demo, shift, seed))

        frames = frame + TAIL
        text = recording(presses, demo, shift, seed, frames)
        final = player.run(text, frames)
        again = [line for line in final[over:] if line["table"] and line["screens"] == "-" and not line["over"]]
        if not again or again[-1]["score"] != 0:
            sys.exit("the table does not start again")
        last = final[-1]
        if last["state"] != "main menu" or last["screens"] != "CollectionScreen":
            sys.exit(f"Home does not lead back to the collection: {last}")
        with open(out, "w") as f:
            f.write(text)
        print(f"score {score}, {frames} frames")


if __name__ == "__main__":
    main()
