#!/usr/bin/env python3
"""A person's session in a real window, under an X server of the test's own (Xvfb) driven by
xdotool: W walks the player forward, the mouse turns the view by the formula's angle (pixels x
0.07 x Sensitivity), Space jumps, Escape pauses (the settings screen is drawn over the world) and
Escape resumes; the session recorded with --record-input replays headless with a byte-identical
trace and timeline. Skips (status 77) only when Xvfb or xdotool is not installed."""
import csv
import os
import shutil
import subprocess
import sys
import time

# The X server's start, shared with the window test.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Pictures"))
from check_window import read_xwd, start_xvfb  # noqa: E402

UMBRIX, WORK = sys.argv[1], sys.argv[2]
FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)


for tool in ("Xvfb", "xdotool"):
    if shutil.which(tool) is None:
        print("SKIP: %s is not installed (apt-get install xvfb xdotool)" % tool)
        sys.exit(77)

shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(os.path.join(WORK, "config"))
# A display number no one uses: Xvfb picks it (the window test's helper).
xvfb, display = start_xvfb("1024x768x24")
env = dict(os.environ, DISPLAY=display)
env.pop("WAYLAND_DISPLAY", None)
env.pop("SDL_VIDEODRIVER", None)
# In a sanitizer build: what X's libraries keep until exit is theirs (window-leaks.supp).
env["LSAN_OPTIONS"] = "suppressions=" + os.path.join(os.path.dirname(os.path.abspath(__file__)), "window-leaks.supp")


def xdotool(*args):
    subprocess.run(["xdotool"] + list(args), env=env, capture_output=True)


def menu_pixels(wid):
    """The window's pixels of the pause screen's text: white (every row) and yellow (the focused
    row); the world and its crosshair have neither."""
    shot = subprocess.run(["xwd", "-silent", "-id", wid], env=env, capture_output=True)
    if shot.returncode != 0:
        return -1, -1
    width, height, rows = read_xwd(shot.stdout)
    pixels = [tuple(row[3 * x:3 * x + 3]) for row in rows for x in range(width)]
    white = sum(1 for r, g, b in pixels if min(r, g, b) >= 225)
    yellow = sum(1 for r, g, b in pixels if r >= 225 and g >= 200 and b <= 190)
    return white, yellow


config = os.path.join(WORK, "config")
recording = os.path.join(WORK, "session.input")
outputs = {"window": (os.path.join(WORK, "window.csv"), os.path.join(WORK, "window.jsonl")),
           "replay": (os.path.join(WORK, "replay.csv"), os.path.join(WORK, "replay.jsonl"))}
try:
    window = subprocess.Popen([UMBRIX, "play", "--window", "--size", "320x180", "--seconds", "6", "--record-input",
                               recording, "--config-dir", config, "--trace", outputs["window"][0],
                               "--timeline-json", outputs["window"][1], "-q"],
                              env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    wid = ""
    for _ in range(100):
        found = subprocess.run(["xdotool", "search", "--name", "Umbrix"], env=env, capture_output=True, text=True)
        wid = found.stdout.split()[0] if found.stdout.split() else ""
        if wid or window.poll() is not None:
            break
        time.sleep(0.05)
    check(wid != "", "the window appears")
    if wid:
        xdotool("windowfocus", wid)
        time.sleep(1.0)
        # Half a second of W: some 200 cm, still on the ledge the player starts on.
        xdotool("keydown", "w")
        time.sleep(0.5)
        xdotool("keyup", "w")
        xdotool("mousemove_relative", "--", "40", "0")
        time.sleep(0.3)
        xdotool("keydown", "space")
        time.sleep(0.1)
        xdotool("keyup", "space")
        time.sleep(0.8)
        before = menu_pixels(wid)
        xdotool("key", "Escape")
        time.sleep(0.5)
        # Paused: the settings screen is drawn over the world, its first row focused.
        paused = menu_pixels(wid)
        check(before[0] < 50 and before[1] == 0 and paused[0] > before[0] + 300 and paused[1] > 0,
              "the pause screen is drawn: (white, yellow) text pixels %s before the pause, %s paused" % (before, paused))
        xdotool("key", "Escape")
    out, err = window.communicate(timeout=60)
    check(window.returncode == 0, "the window session ends well: " + err)
finally:
    xvfb.terminate()
    xvfb.wait()

events = [line.split() for line in open(recording) if line[:1].isdigit()] if os.path.exists(recording) else []
turned = sum(int(e[3]) for e in events if e[1] == "mouse-motion")
check(any(e[1] == "key-down" and e[2] == "W" for e in events), "W reached the engine")
check(turned != 0, "the mouse moved")
rows = [r for r in csv.DictReader(open(outputs["window"][0])) if r["actor"] == "Player"]
timeline = open(outputs["window"][1]).read()
# The game's frames follow real time only while the machine keeps up (a loaded machine plays
# slower): the checks read the frames from the recording, not from the sleeps above.
pressed = [int(e[0]) for e in events if e[1] == "key-down" and e[2] == "W"]
released = [int(e[0]) for e in events if e[1] == "key-up" and e[2] == "W"]
by_frame = {int(r["frame"]): r for r in rows}
if pressed and released and released[0] > pressed[0] + 1:
    walked = float(by_frame[released[0]]["x"]) - float(by_frame[pressed[0]]["x"])
    check(walked > 1, "W walked the player forward, %.2f cm over frames %d to %d" % (walked, pressed[0], released[0]))
else:
    check(False, "W was held over some frames: %s %s" % (pressed, released))
check(abs(float(rows[-1]["view_yaw"]) - turned * 0.07) < 1e-3,
      "the view turned %d px x 0.07 degrees, got %s" % (turned, rows[-1]["view_yaw"]))
check('"who":"Player","event":"jumps"' in timeline, "Space jumped")
check("GamePause: the game is paused" in timeline and "GameResume: the game is running" in timeline,
      "Escape paused and resumed")

replay = subprocess.run([UMBRIX, "play", "--input", recording, "--config-dir", config, "--trace", outputs["replay"][0],
                         "--timeline-json", outputs["replay"][1], "-q"], capture_output=True, text=True)
check(replay.returncode == 0, "the recording replays: " + replay.stderr)
for index, what in ((0, "trace"), (1, "timeline")):
    check(open(outputs["window"][index], "rb").read() == open(outputs["replay"][index], "rb").read(),
          "the replay's %s is the window session's, byte for byte" % what)

for failure in FAILURES:
    print("FAIL:", failure)
sys.exit(1 if FAILURES else 0)
