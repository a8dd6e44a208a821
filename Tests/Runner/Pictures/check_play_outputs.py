#!/usr/bin/env python3
"""Plays the default level twice with --map, --plot, --trace and --timeline-json, each run in a
fresh config folder, and checks what a user gets:

- every output is byte-identical across the two runs;
- the map and the plot are valid SVG (they parse as XML) with the layers, panels and labels
  they promise, and the map's jump marker where the AI jumped (inside the jump area);
- the trace has its columns, a row per actor and frame, paused frames marked, the view on the
  player's rows only, every float with four decimals;
- every timeline line is a JSON object with time, who, event, numeric values and details.

usage: check_play_outputs.py UMBRIX WORKDIR DEFAULT_LEVEL_JSON
"""
import csv
import json
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
OUTPUTS = ("map.svg", "plot.svg", "trace.csv", "timeline.jsonl")
# A float of the trace: fixed, four decimals.
FIXED = re.compile(r"-?[0-9]+\.[0-9]{4}")
failures = []
LEVEL = ""


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def play(umbrix, folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "config"))
    out = lambda name: os.path.join(folder, name)
    result = subprocess.run(
        [umbrix, "play", "--quiet", "--config-dir", out("config"), "--map", out("map.svg"),
         "--plot", out("plot.svg"), "--trace", out("trace.csv"), "--timeline-json", out("timeline.jsonl")],
        capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"umbrix play: exit status {result.returncode}\n{result.stderr}")


def groups_by_id(root):
    return {g.get("id"): g for g in root.iter(SVG + "g")}


def texts(element):
    return ["".join(t.itertext()) for t in element.iter(SVG + "text")]


def check_map(path):
    root = ET.parse(path).getroot()
    check(root.tag == SVG + "svg", "map: the root is not <svg>")
    groups = groups_by_id(root)
    for level in ("Default", "Second"):
        panel = groups.get("level-" + level)
        if not check(panel is not None, f"map: no panel for level {level}"):
            continue
        check(level in texts(panel), f"map: level {level} is not labelled by its name")
        inner = {g.get("id") for g in panel.iter(SVG + "g")}
        for layer in ("boxes", "navmesh", "nav-areas", "lifts", "actors", "ai-paths", "tracks", "jumps",
                      "labels", "scale-bar", "legend"):
            check(layer in inner, f"map: level {level} has no layer '{layer}'")
        check(any(re.fullmatch(r"\d+(\.\d+)? c?m", t) for t in texts(groups_by_id(panel)["scale-bar"])),
              f"map: level {level}'s scale bar has no length")
    default = groups["level-Default"]
    layers = groups_by_id(default)
    # Every box of the level file, turned where it is turned.
    with open(LEVEL) as f:
        boxes = json.load(f)["boxes"]
    drawn = list(layers["boxes"].iter(SVG + "polygon"))
    check(len(drawn) == len(boxes), f"map: {len(drawn)} boxes drawn, the level has {len(boxes)}")
    for box in boxes:
        pitch, yaw, roll = box.get("rotation", [0, 0, 0])
        tip = f"rotation ({pitch:.1f}, {yaw:.1f}, {roll:.1f})"
        matching = [p for p in drawn if tip in p.get("data-tip", "")]
        if not check(matching, f"map: no box drawn with {tip}"):
            continue
        if yaw % 90 != 0:
            corners = [tuple(map(float, c.split(","))) for c in matching[0].get("points").split()]
            xs, ys = {x for x, _ in corners}, {y for _, y in corners}
            check(len(xs) > 2 or len(ys) > 2, f"map: the box with {tip} is drawn axis-aligned")
    check(len(list(layers["navmesh"].iter(SVG + "polygon"))) > 10, "map: the navmesh has too few polygons")
    check(any(p.get("class") == "navmesh-polygon jump" for p in layers["navmesh"].iter(SVG + "polygon")),
          "map: no navmesh polygon is marked as a jump polygon")
    check(any("jump area: NavArea_Jump" == t for t in texts(layers["nav-areas"])), "map: the jump area is not labelled")
    check(any(t.startswith("Lift:") for t in texts(layers["lifts"])), "map: the lift's travel is not labelled")
    check(any(t.startswith("Platform:") for t in texts(layers["lifts"])), "map: the platform's travel is not labelled")
    check("Door (moved)" in texts(layers["actors"]), "map: the door's move is not shown")
    check("track-Player" in layers and "track-Bot" in layers, "map: the player's or the AI's track is missing")
    check(any(l.get("class") == "jump-segment" for l in layers["ai-paths"].iter(SVG + "line")),
          "map: the AI's path has no jump segment")
    # The AI jumped at the start of the jump area (x 2350 to 2650 in the default level).
    markers = [g for g in layers["jumps"].iter(SVG + "g") if g.get("class") == "jump-marker"]
    jumps = []
    for marker in markers:
        title = marker.find(SVG + "title")
        found = re.fullmatch(r"Bot jumps at \((-?\d+), (-?\d+), (-?\d+)\)", title.text if title is not None else "")
        if found:
            jumps.append(tuple(int(v) for v in found.groups()))
    if check(len(jumps) == 1, f"map: expected one jump marker for Bot, found {jumps}"):
        x, y, _ = jumps[0]
        check(2300 <= x <= 2650 and -2000 <= y <= 0, f"map: Bot's jump marker at {jumps[0]} is not at the jump area")


def check_plot(path):
    root = ET.parse(path).getroot()
    groups = groups_by_id(root)
    titles = {"EyeOffset": ("EyeOffset", "TargetEyeOffset"), "CrouchEyeOffset": ("CrouchEyeOffset",),
              "Speed": ("speed bonus", "MaxWalkSpeed"), "ArmSocket": ("lean arm's socket",),
              "ViewPitch": ("pitch",), "FieldOfView": ("field of view",)}
    for panel, words in titles.items():
        group = groups.get(panel)
        if not check(group is not None and group.get("class") == "panel", f"plot: no panel '{panel}'"):
            continue
        title = next((t for t in texts(group) if "(" in t), "")
        for word in words:
            check(word in title, f"plot: panel '{panel}' is not named by '{word}' ({title!r})")
        check(any(p.get("class", "").startswith("series") for p in group.iter(SVG + "polyline")),
              f"plot: panel '{panel}' draws no series")
    events = [g.get("class") for g in groups["events"].iter(SVG + "g")]
    for kind in ("landing", "crouch", "stand-up", "pause", "level"):
        check(f"event {kind}" in events, f"plot: no '{kind}' mark on the time axis")
    check("levels: Default, Second" in texts(groups["labels"]), "plot: the levels are not named")


def check_trace(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    header = ("frame,time,paused,level,actor,class,x,y,z,pitch,yaw,roll,vx,vy,vz,mode,eye_offset,crouch_eye_offset,"
              "target_eye_offset,bonus_speed,max_walk_speed,arm_socket_x,arm_socket_y,arm_socket_z,view_x,view_y,"
              "view_z,view_pitch,view_yaw,view_roll,fov").split(",")
    check(list(rows[0].keys()) == header, f"trace: columns are {list(rows[0].keys())}")
    classes = {(r["level"], r["actor"]): r["class"] for r in rows}
    expected = {("Default", "Player"): "UmbrixBaseCharacter", ("Default", "Bot"): "UmbrixBaseCharacter",
                ("Default", "Lift"): "LiftBase", ("Default", "Platform"): "LiftBase",
                ("Default", "Crate"): "Actor", ("Default", "Door"): "Actor",
                ("Second", "Player"): "UmbrixBaseCharacter", ("Second", "Marker"): "Actor"}
    check(classes == expected, f"trace: actors and classes are {classes}")
    frames = {}
    for r in rows:
        frames.setdefault(r["frame"], []).append(r)
    check(len(frames) == 2400, f"trace: {len(frames)} frames")
    check(all(len(v) == 6 for k, v in frames.items() if v[0]["level"] == "Default"),
          "trace: not every frame of the default level has a row per actor")
    paused = [r for r in rows if r["paused"] == "1" and r["actor"] == "Player"]
    check(len(paused) >= 80, f"trace: {len(paused)} paused frames of the player")
    check(len({r["time"] for r in paused}) <= 2, "trace: the game time moves on paused frames")
    for r in rows:
        has_view = r["view_x"] != ""
        if not check(has_view == (r["actor"] == "Player"), f"trace: view columns on frame {r['frame']} {r['actor']}"):
            break
        # The levels' scripts give the camera the user settings' FieldOfView: 105 in a fresh
        # config folder (the camera's own is 90).
        if has_view and not check(float(r["fov"]) == 105.0, f"trace: fov {r['fov']}"):
            break
        if r["class"] == "Actor" and not check(r["vx"] == "" and r["mode"] == "",
                                               "trace: an actor that is no character has a velocity"):
            break
        # Every float with four decimals, as "%.4f" writes it; the integer columns as integers.
        odd = [k for k in header[6:] if r[k] != "" and not FIXED.fullmatch(r[k])
               and not (k == "mode" and r[k].isdigit())]
        odd += [k for k in ("frame", "paused") if not r[k].isdigit()]
        odd += [] if FIXED.fullmatch(r["time"]) else ["time"]
        if not check(not odd, f"trace: frame {r['frame']} {r['actor']}: {', '.join(f'{k}={r[k]}' for k in odd)}"):
            break


def check_timeline(path):
    with open(path) as f:
        lines = f.read().splitlines()
    check(len(lines) > 40, f"timeline: {len(lines)} lines")
    for line in lines:
        event = json.loads(line)
        ok = (isinstance(event, dict) and set(event) == {"time", "who", "event", "values", "details"}
              and isinstance(event["time"], (int, float)) and isinstance(event["values"], dict)
              and all(isinstance(v, (int, float)) for v in event["values"].values()))
        if not check(ok, f"timeline: malformed line {line}"):
            break
    lands = [json.loads(l) for l in lines if '"event":"lands"' in l and '"who":"Player"' in l]
    check(lands and lands[0]["values"].get("vertical_speed", 0) < -500,
          f"timeline: the player's landing has no vertical speed: {lands[:1]}")


def main():
    global LEVEL
    umbrix, work, LEVEL = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = [os.path.join(work, "run1"), os.path.join(work, "run2")]
    for run in runs:
        play(umbrix, run)
    for name in OUTPUTS:
        with open(os.path.join(runs[0], name), "rb") as a, open(os.path.join(runs[1], name), "rb") as b:
            check(a.read() == b.read(), f"{name} differs between two runs")
    check_map(os.path.join(runs[0], "map.svg"))
    check_plot(os.path.join(runs[0], "plot.svg"))
    check_trace(os.path.join(runs[0], "trace.csv"))
    check_timeline(os.path.join(runs[0], "timeline.jsonl"))
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
