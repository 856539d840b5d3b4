#!/usr/bin/env python3
"""Records data/recordings/demo_game.txt: a whole game on the demo table.

Headless play is deterministic, so the recording is found by replaying it:
each ball is launched from the ball house, and each time the ball comes
down onto a flipper the press that keeps it in play longest and kicking
(or none) is chosen by trying a few moments; a ball lying still is nudged.
Once a ball has been in play for a while the flippers rest and it drains. Run it again whenever the demo
table's playfield changes:

    scripts/record_demo_game.py build/release/app/pinball \
        build/release/content/demotable/table data/recordings/demo_game.txt
"""

import os
import struct
import subprocess
import sys
import tempfile

# The flippers' hinges and their bats' reach (the demo table's geometry).
PIVOTS = {"left": (0.17, 0.9), "right": (0.35, 0.9)}
REACH = 0.085
# Frames a ball is flipped for before it is let drain.
BALL_PLAY = 480
# How long a press is held, and the moments tried after the ball arrives.
HOLD = 10
DELAYS = (0, 3, 6, 9, 12, 15)
LIMIT = 2400
# Frames the whole recorded game may take, its end sequence after the last
# decision included (the replay test runs this many).
GAME_FRAMES = 2800


def floats(hex_words):
    return [struct.unpack("<f", struct.pack("<I", int(h, 16)))[0] for h in hex_words]


def parse_trace(path):
    """Per frame: (x, z, vx, vz) of ball 0 or None, score, balls left, over."""
    out = []
    for line in open(path):
        if line.startswith("#"):
            continue
        head, _, rest = line.partition("[")
        words = line.replace("[", " ").replace("]", " ").split()
        if not rest:
            out.append((None, 0, 3, False))
            continue
        ball = floats(words[3:9])
        tail = line.rsplit("]", 1)[1].split()
        out.append(((ball[0], ball[2], ball[3], ball[5]), int(tail[0]), int(tail[2]), tail[5] == "1"))
    return out


def recording(events):
    """events: frame -> (left, right, launch), each held until the next."""
    lines = [
        "pinball-input 1",
        "# A whole game on the demo table, written by scripts/record_demo_game.py:",
        "# each ball is launched, flipped as it comes down onto a flipper, nudged",
        "# when it sticks, and drains.",
        "# frames 2800: the game and its game over",
        "# frame left right launch nudge-x nudge-y start view",
    ]
    for frame in sorted(events):
        left, right, launch, nudge = (events[frame] + (0,))[:4]
        lines.append(f"{frame} {left} {right} {launch} {nudge} 0 0 0")
    return "\n".join(lines) + "\n"


class Player:
    def __init__(self, program, table, work):
        self.program, self.table, self.work = program, table, work

    def run(self, events, frames):
        rec = os.path.join(self.work, "rec.txt")
        trace = os.path.join(self.work, "trace.txt")
        with open(rec, "w") as f:
            f.write(recording(events))
        env = dict(os.environ, DISPLAY="", WAYLAND_DISPLAY="", HOME=self.work)
        subprocess.run([self.program, "--headless", "--frames", str(frames), "--table", self.table,
                        "--size", "180x320", "--input", rec, "--trace", trace],
                       env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return parse_trace(trace)


def press(events, side, start):
    left = 1 if side == "left" else 0
    events[start] = (left, 1 - left, 0)
    events[start + HOLD] = (0, 0, 0)


def near(ball, side):
    x, z, vx, vz = ball
    px, pz = PIVOTS[side]
    on_bat = (px - 0.01 <= x <= px + REACH) if side == "left" else (px - REACH <= x <= px + 0.01)
    return on_bat and pz - 0.08 <= z <= pz and vz > -0.3


def judge(trace, start, side, used):
    """How good the press at `start` (or none) was for the ball after it."""
    end = min(len(trace), start + 240)
    flipped = any(t[0] is not None and t[0][3] < -1.0 for t in trace[start:start + HOLD + 2])
    lives = 0
    for t in trace[start:end]:
        if t[0] is None or t[0][1] > 0.97:
            break
        lives += 1
    # Kicks score 100 each (the spinner's turns and stops score less).
    kicks = sum(1 for a, b in zip(trace[start:end], trace[start + 1:end]) if b[1] - a[1] >= 100)
    bonus = 400 if flipped and side not in used else 0
    return (200 if flipped else 0) + lives + 300 * kicks + bonus


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    program, table, out = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        player = Player(os.path.abspath(program), os.path.abspath(table), work)
        events = {}
        used = set()
        t = 0
        ball_start = None
        still = 0
        while t < LIMIT:
            trace = player.run(events, min(LIMIT, t + 900))
            decision = None
            still = 0
            for f in range(t, len(trace)):
                ball, _, _, over = trace[f]
                if over:
                    break
                if ball is None:
                    continue
                x, z, vx, vz = ball
                if x > 0.485 and z > 0.9 and abs(vz) < 0.02 and abs(vx) < 0.02:
                    decision = ("launch", f)
                    break
                # A ball lying still on the playfield is shaken loose.
                still = still + 1 if abs(vx) < 0.01 and abs(vz) < 0.01 else 0
                if still >= 45:
                    still = 0
                    decision = ("nudge", f)
                    break
                if ball_start is not None and f - ball_start > BALL_PLAY:
                    continue
                side = next((s for s in PIVOTS if near(ball, s)), None)
                if side is not None:
                    decision = (side, f)
                    break
            if decision is None:
                break
            kind, f = decision
            if kind == "nudge":
                events[f] = (0, 0, 0, 1)
                events[f + 6] = (0, 0, 0, 0)
                t = f + 30
                print(f"nudge at {f}", flush=True)
                continue
            if kind == "launch":
                events[f + 10] = (0, 0, 1)
                events[f + 20] = (0, 0, 0)
                ball_start = f + 10
                t = f + 30
                print(f"launch at {f + 10}", flush=True)
                continue
            best = None
            for delay in (None,) + DELAYS:
                trial = dict(events)
                start = f if delay is None else f + delay
                if delay is not None:
                    press(trial, kind, start)
                result = player.run(trial, min(LIMIT, start + 260))
                value = judge(result, start, kind, used) if delay is not None else judge(result, start, None, used) - 150
                if best is None or value > best[0]:
                    best = (value, delay, trial)
            _, delay, events = best
            if delay is None:
                t = f + 4
                print(f"{kind}: let pass at {f}", flush=True)
            else:
                t = f + delay + HOLD + 2
                result = player.run(events, t + 2)
                if any(r[0] is not None and r[0][3] < -1.0 for r in result[f + delay:]):
                    used.add(kind)
                print(f"{kind}: press at {f + delay}", flush=True)
        with open(out, "w") as f:
            f.write(recording(events))
        final = player.run(events, GAME_FRAMES)
        ends = next((i for i, r in enumerate(final) if r[3]), None)
        print(f"score {final[-1][1]}, game over at frame {ends}, flippers used: {sorted(used)}")


if __name__ == "__main__":
    main()
