#!/usr/bin/env python3
"""Recorded sessions replayed headless: the shipped example walks, turns by the mouse formula,
jumps and pauses; a replay is byte-identical run after run; the user settings' Sensitivity and
bInvertYAxis scale and invert the look; a lost focus releases held keys; a rebinding in Input.ini
takes effect; malformed or truncated recordings are refused with their line before the play."""
import csv
import os
import shutil
import subprocess
import sys

UMBRIX, WORK, SESSION = sys.argv[1], sys.argv[2], sys.argv[3]
FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)


def play(name, recording, ini=None):
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    config = os.path.join(folder, "config")
    os.makedirs(config)
    for file, text in (ini or {}).items():
        with open(os.path.join(config, file), "w") as out:
            out.write(text)
    if not os.path.isfile(recording):
        path = os.path.join(folder, "session.input")
        with open(path, "w") as out:
            out.write(recording)
        recording = path
    trace = os.path.join(folder, "trace.csv")
    timeline = os.path.join(folder, "timeline.jsonl")
    run = subprocess.run([UMBRIX, "play", "--input", recording, "--config-dir", config, "--trace", trace,
                          "--timeline-json", timeline, "-q"], capture_output=True, text=True)
    rows = {}
    if os.path.exists(trace):
        for row in csv.DictReader(open(trace)):
            if row["actor"] == "Player":
                rows[int(row["frame"])] = row
    text = open(timeline).read() if os.path.exists(timeline) else ""
    return run, rows, text, trace, timeline


def number(rows, frame, column):
    return float(rows[frame][column])


HEADER = "umbrix-input 1\nwindow 640 360\ndisplay\n"

# The shipped session, twice.
run, rows, timeline, trace, timeline_path = play("shipped", SESSION)
check(run.returncode == 0, "the shipped session replays: " + run.stderr)
again, _, timeline_again, trace_again, _ = play("shipped-again", SESSION)
check(open(trace, "rb").read() == open(trace_again, "rb").read(), "two replays give the same trace")
check(timeline == timeline_again, "two replays give the same timeline")
check(len(rows) == 400, "the replay plays the recorded 400 frames, got %d" % len(rows))
check(number(rows, 90, "x") - number(rows, 5, "x") > 300, "W walks the player forward")
check(abs(number(rows, 60, "view_yaw") - 7.0) < 1e-3, "100 pixels x 0.07 x 1.0 turn the view 7 degrees")
check(abs(number(rows, 60, "view_pitch") - 1.4) < 1e-3, "20 pixels up x 0.07 look up 1.4 degrees")
check('"who":"Player","event":"jumps"' in timeline, "Space jumps")
check("GamePause: the game is paused" in timeline and "GameResume: the game is running" in timeline,
      "Escape pauses through the game mode and the same binding resumes")
check(rows[160]["paused"] == "1" and rows[210]["paused"] == "0", "the game is paused between the presses")

# The user settings scale and invert the look.
_, rows, _, _, _ = play("inverted", SESSION, {
    "GameUserSettings.ini": "[/Script/UmbrixGame.UmbrixGameUserSettings]\nSensitivity=2.0\nbInvertYAxis=True\n"})
check(abs(number(rows, 60, "view_yaw") - 14.0) < 1e-3, "Sensitivity 2 doubles the turn")
check(abs(number(rows, 60, "view_pitch") + 2.8) < 1e-3, "bInvertYAxis turns the look down")

# A lost focus releases W: the player stops although no key-up came.
_, rows, _, _, _ = play("focus", HEADER + "5 key-down W 0 0 0 0\n30 focus-lost - 0 0 0 0\nend 200\n")
check(number(rows, 30, "x") - number(rows, 5, "x") > 50, "W held walks")
check(abs(number(rows, 200, "x") - number(rows, 150, "x")) < 1e-3, "after the focus is lost the player stands")

# Jump rebound to J in the player's Input.ini: J jumps, SpaceBar does not.
rebound = ("[/Script/Engine.InputSettings]\n!ActionMappings=ClearArray\n"
           "+ActionMappings=(ActionName=\"Jump\",Key=J,bShift=False,bCtrl=False,bAlt=False,bCmd=False)\n")
_, _, timeline, _, _ = play("space", HEADER + "100 key-down SpaceBar 0 0 0 0\n101 key-up SpaceBar 0 0 0 0\nend 160\n",
                            {"Input.ini": rebound})
check('"who":"Player","event":"jumps"' not in timeline, "SpaceBar no longer jumps once Jump is on J")
_, _, timeline, _, _ = play("j", HEADER + "100 key-down J 0 0 0 0\n101 key-up J 0 0 0 0\nend 160\n",
                            {"Input.ini": rebound})
check('"who":"Player","event":"jumps"' in timeline, "J jumps")

# The pause screen in a replay, as a person drives it: Escape pauses and opens it, Right twice
# widens the field of view (the camera follows at once), twelve Downs reach Jump, Enter and J
# rebind it, Escape resumes; the next J jumps. Both changes are in the user's files.
events = ["10 key-down Escape", "11 key-up Escape", "20 key-down Right", "21 key-up Right",
          "22 key-down Right", "23 key-up Right"]
events += ["%d key-%s Down" % (30 + 2 * i + up, "up" if up else "down") for i in range(12) for up in (0, 1)]
events += ["60 key-down Enter", "61 key-up Enter", "70 key-down J", "71 key-up J", "80 key-down Escape",
           "81 key-up Escape", "100 key-down J", "101 key-up J"]
run, rows, timeline, _, _ = play("pause-screen", HEADER + "".join(e + " 0 0 0 0\n" for e in events) + "end 160\n")
check(run.returncode == 0, "the pause screen's session replays: " + run.stderr)
config = os.path.join(WORK, "pause-screen", "config")
saved = open(os.path.join(config, "GameUserSettings.ini")).read() if rows else ""
bindings = open(os.path.join(config, "Input.ini")).read() if rows else ""
check("FieldOfView=115.0\n" in saved, "the field of view is saved when the screen closes: " + saved)
check('ActionName="Jump",Key=J,' in bindings and "Key=SpaceBar" not in bindings, "Jump is saved on J: " + bindings)
check(rows and number(rows, 15, "fov") == 105.0 and number(rows, 30, "fov") == 115.0,
      "the camera's field of view follows the screen's")
check(rows and rows[50]["paused"] == "1" and rows[90]["paused"] == "0", "Escape on the screen resumes the game")
check(rows and number(rows, 90, "x") == number(rows, 9, "x"), "the arrows and Enter on the screen move no one")
check(timeline.count('"who":"Player","event":"jumps"') == 1, "the J after the screen jumps, once")

# Refused before the play, with the line.
for name, text, expected in [
    ("truncated", HEADER + "5 key-down W 0 0 0 0\n", "session.input:4: the recording is cut short"),
    ("unknown-kind", HEADER + "5 key-sideways W 0 0 0 0\nend 9\n", "session.input:4: unknown event 'key-sideways'"),
    ("backwards", HEADER + "5 key-down W 0 0 0 0\n4 key-up W 0 0 0 0\nend 9\n", "session.input:5: tick 4 comes after tick 5"),
    ("fields", HEADER + "5 key-down W 0 0\nend 9\n", "session.input:4: expected 'TICK KIND NAME X Y VALUE MODIFIERS'"),
    ("value", HEADER + "5 pad-axis Gamepad_LeftY 0 0 nan 0\nend 9\n", "session.input:4: VALUE must be a finite number"),
    ("not-one", "hello\n", "session.input:1: not an input recording"),
    ("display", "umbrix-input 1\nwindow 640 360\ndisplay 800x600@60 800x600\nend 9\n",
     "session.input:3: expected display modes as WIDTHxHEIGHT@HZ, got '800x600'"),
    ("step", "umbrix-input 1\nstep 0.02\nend 9\n", "the session was played at a step of 0.02 s: replay it with --dt 0.02"),
]:
    run, rows, _, trace, _ = play(name, text)
    check(run.returncode == 1, name + ": status 1, got %d" % run.returncode)
    check(expected in run.stderr, name + ": says " + repr(expected) + ", said " + repr(run.stderr))
    check(not os.path.exists(trace), name + ": refused before the play (no trace)")

for failure in FAILURES:
    print("FAIL:", failure)
sys.exit(1 if FAILURES else 0)
