#!/usr/bin/env python3
"""A window play's pacing and its loading screen, read from outside through --stats (the stats
line on standard error once a second, and what the window showed at the end), under an X server
the test starts itself (Xvfb):

- a level change to a level with a big navmesh (built afresh: --no-nav-cache) draws the loading
  screen more than once while the level loads, and the play's trace is the headless one;
- with --draw-delay-ms 100 every frame runs the most ticks a frame may (4) and the game slows
  against real time (speed below 1, real time dropped), yet no tick is skipped: the play has
  every frame of its --seconds, and its trace is the headless one.

No assertion is timed: a loaded machine only draws fewer frames, and slows the game further.

Usage: check_window_pacing.py UMBRIX WORK_FOLDER
"""
import json
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_window import start_xvfb  # noqa: E402

MAX_TICKS = 4  # FPlayWindow::MaxTicksPerFrame
STATS = re.compile(r"^umbrix play: stats: frame [0-9.]+ ms   ticks (\d+)   draw calls \d+   speed ([0-9.]+)x$",
                   re.M)
SHOWN = re.compile(r"^umbrix play: window: (\d+) frames shown, (\d+) of them loading screens; at most (\d+) ticks "
                   r"a frame; ([0-9.]+) s of real time dropped$", re.M)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def write_levels(work):
    """A small first level whose script opens Big.json behind the loading screen after 0.25 s; Big.json
    is a 200 m floor with a grid of blocks (a navmesh of tens of tiles), and Marker.json a level that
    only stands still."""
    with open(os.path.join(work, "First.lua"), "w") as f:
        f.write("""local Library = umbrix.class("ExtendedBPFunctionLibrary")
local Level = {}
local world, opened
function Level.start(level) world = level.world end
function Level.update(dt)
    if not opened and world:time() > 0.25 then
        opened = true
        Library.ShowLevelLoadingScreen{}
        world:openLevel("Big.json")
    end
end
return Level
""")
    with open(os.path.join(work, "First.json"), "w") as f:
        json.dump({"name": "First", "script": "First.lua",
                   "boxes": [{"center": [0, 0, -50], "extent": [1000, 1000, 50]}],
                   "player": {"location": [0, 0, 100]}}, f)
    blocks = [{"center": [x * 1200, y * 1200, 100], "extent": [150, 150, 100]}
              for x in range(-7, 8) for y in range(-7, 8) if (x, y) != (0, 0)]
    with open(os.path.join(work, "Big.json"), "w") as f:
        json.dump({"name": "Big", "boxes": [{"center": [0, 0, -50], "extent": [10000, 10000, 50]}] + blocks,
                   "player": {"location": [0, 0, 100]}}, f)
    with open(os.path.join(work, "Marker.json"), "w") as f:
        json.dump({"name": "Marker", "boxes": [{"center": [0, 0, -50], "extent": [3000, 3000, 50]}],
                   "player": {"location": [0, 0, 100]}}, f)


def play(umbrix, work, level, seconds, extra, env, name):
    """Plays level for `seconds` with a trace; (result, trace bytes)."""
    trace = os.path.join(work, name + ".csv")
    result = subprocess.run([umbrix, "play", os.path.join(work, level), "--quiet", "--seconds", str(seconds),
                             "--config-dir", os.path.join(work, "config"), "--no-nav-cache", "--trace", trace] + extra,
                            capture_output=True, text=True, env=env, timeout=120)
    check(result.returncode == 0, f"{name}: status {result.returncode}, {result.stderr!r}")
    data = b""
    if os.path.exists(trace):
        with open(trace, "rb") as f:
            data = f.read()
    return result, data


def main():
    umbrix, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "config"))
    write_levels(work)
    window = ["--window", "--stats", "--size", "320x180"]

    # Without a window the option is refused, before the play.
    result = subprocess.run([umbrix, "play", os.path.join(work, "Marker.json"), "--quiet", "--draw-delay-ms", "5"],
                            capture_output=True, text=True)
    check(result.returncode == 1 and "give --window too" in result.stderr,
          f"--draw-delay-ms without --window: status {result.returncode}, {result.stderr!r}")

    _, headless_load = play(umbrix, work, "First.json", 1.5, [], dict(os.environ), "headless-load")
    _, headless_still = play(umbrix, work, "Marker.json", 3, [], dict(os.environ), "headless-still")

    server, display = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("SDL_VIDEODRIVER", None)

        # The loading screen is drawn again and again while Big.json loads.
        result, trace = play(umbrix, work, "First.json", 1.5, window, env, "window-load")
        shown = SHOWN.search(result.stderr)
        if check(shown is not None, f"the load: no window summary in {result.stderr!r}"):
            loading = int(shown.group(2))
            print(f"the load: {shown.group(0)}")
            check(loading > 1, f"the load: the loading screen was shown {loading} time(s)")
        check("levels: First, Big" in result.stdout, f"the load: the summary shows no change of level: {result.stdout!r}")
        check(trace == headless_load, "the load: the window play's trace differs from the headless one")

        # Drawing slowed on purpose: the most ticks a frame, the game slowed, no tick skipped.
        result, trace = play(umbrix, work, "Marker.json", 3, window + ["--draw-delay-ms", "100"], env, "window-slow")
        lines = [(int(ticks), float(speed)) for ticks, speed in STATS.findall(result.stderr)]
        print("slowed drawing: stats", lines)
        if check(len(lines) >= 2, f"slowed drawing: {len(lines)} stats lines in {result.stderr!r}"):
            # The first line may still show the first frame's single tick.
            check(all(ticks == MAX_TICKS for ticks, _ in lines[1:]), f"slowed drawing: ticks {lines}")
            check(all(speed < 0.9 for _, speed in lines[1:]), f"slowed drawing: the game did not slow: {lines}")
        shown = SHOWN.search(result.stderr)
        if check(shown is not None, f"slowed drawing: no window summary in {result.stderr!r}"):
            print(f"slowed drawing: {shown.group(0)}")
            check(int(shown.group(3)) == MAX_TICKS, f"slowed drawing: at most {shown.group(3)} ticks a frame")
            check(float(shown.group(4)) > 0, "slowed drawing: no real time dropped")
        check("in 180 frames" in result.stdout, f"slowed drawing: ticks skipped: {result.stdout!r}")
        check(trace == headless_still, "slowed drawing: the window play's trace differs from the headless one")
    finally:
        server.terminate()
        server.wait()

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
