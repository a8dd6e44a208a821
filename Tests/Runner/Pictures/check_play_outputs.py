#!/usr/bin/env python3
"""Plays the default level twice with --map, --plot, --trace and --timeline-json, each run in a
fresh config folder, and checks what a user gets:

- every output is byte-identical across the two runs;
- the map and the plot are valid SVG (they parse as XML) with the layers, panels and labels
  they promise, and the map's jump marker where the AI jumped (inside the jump area);
- the map reads: every box's top height on the legend's scale, a grid in level units with the
  origin, the AI's unreachable goal marked with its reason, every label there and none covering
  another or a line; the plot reads: round ticks on every panel with 0 when in range, every rig
  event marked, names apart, and --plot-from/--plot-to drawing only their span;
- the trace has its columns, a row per actor and frame, paused frames marked, the view on the
  player's rows only, every float with four decimals;
- every timeline line is a JSON object with time, who, event, numeric values and details.

usage: check_play_outputs.py UMBRIX WORKDIR DEFAULT_LEVEL_JSON
"""
import csv
import json
import math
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
    check_map_reading(groups, boxes)


def check_map_reading(groups, boxes):
    """What a designer reads off the map: heights, coordinates, goals, and labels that stay apart."""
    default = groups["level-Default"]
    layers = groups_by_id(default)
    legend = texts(layers["legend"])
    # Every box's top height is on the legend's scale (the box is filled with its colour).
    for box in boxes:
        if "rotation" in box:
            continue
        top = round(box["center"][2] + box["extent"][2])
        check(f"top at z {top} cm" in legend, f"map: the top height {top} of the box at {box['center']} is not in the legend")
    drawn_tops = {p.get("data-top") for p in layers["boxes"].iter(SVG + "polygon")}
    check(all(f"top at z {t} cm" in legend for t in drawn_tops), f"map: box tops {drawn_tops} missing from the legend {legend}")
    check(any(l.get("class") == "ramp-rise" for l in layers["ramps"].iter(SVG + "line")), "map: the ramp's rise is not drawn")
    # A coordinate grid with ticks in level units, and the origin.
    grid = [t for t in layers["grid"].iter(SVG + "text") if t.get("class") == "grid-label"]
    xs = [float("".join(t.itertext())) for t in grid if t.get("text-anchor") == "middle"]
    ys = [float("".join(t.itertext())) for t in grid if t.get("text-anchor") == "end"]
    check(len(xs) >= 3 and len(ys) >= 3 and 0.0 in xs and 0.0 in ys, f"map: grid ticks x {xs}, y {ys}")
    check("origin" in layers, "map: the origin is not marked")
    # The AI's goals: the unreachable one with its reason, the reached one.
    goals = {g.get("id"): g for g in layers["ai-goals"].iter(SVG + "g") if g.get("class", "").startswith("goal ")}
    unreachable = goals.get("goal-Bot-1")
    if check(unreachable is not None and unreachable.get("class") == "goal unreachable",
             f"map: Bot's first goal is not marked unreachable: {[(k, g.get('class')) for k, g in goals.items()]}"):
        check(any("unreachable, no path leads there" in t for t in texts(unreachable)), "map: the unreachable goal has no reason")
        title = unreachable.find(SVG + "title").text
        check("no path leads from" in title, f"map: the unreachable goal's title lacks the engine's reason: {title}")
    check(goals.get("goal-Bot-2") is not None and goals["goal-Bot-2"].get("class") == "goal reached",
          "map: Bot's second goal is not marked reached")
    # Every label is there and no two overlap.
    labels = [t for t in default.iter(SVG + "text") if "label" in t.get("class", "").split()]
    names = ["".join(t.itertext()) for t in labels]
    for wanted in ("Door (moved)", "Crate (moved)", "Lift:", "Platform:", "Bot goal 1/2:", "Bot goal 2/2:", "Player", "Bot",
                   "jump area: NavArea_Jump"):
        check(any(n.startswith(wanted) for n in names), f"map: no label '{wanted}' among {names}")
    boxes_px = [text_box(t, 12.0) for t in labels]
    for i in range(len(labels)):
        for j in range(i + 1, len(labels)):
            check(not overlaps(boxes_px[i], boxes_px[j]), f"map: labels '{names[i]}' and '{names[j]}' overlap")
    # Nor does a label cover a line the map draws (tracks, paths, moves, travels, ramps).
    segments = []
    for element in default.iter():
        kind = element.get("class", "")
        if element.tag == SVG + "polyline" and kind in ("track", "ai-path", "actor-move"):
            points = [tuple(map(float, p.split(","))) for p in element.get("points").split()]
            segments += list(zip(points, points[1:]))
        elif element.tag == SVG + "line" and kind in ("lift-travel", "ramp-rise", "jump-segment"):
            segments.append(((float(element.get("x1")), float(element.get("y1"))),
                             (float(element.get("x2")), float(element.get("y2")))))
    for name, box in zip(names, boxes_px):
        crossing = [seg for seg in segments if segment_crosses(box, *seg)]
        check(not crossing, f"map: label '{name}' covers a line at {crossing[:1]}")


def segment_crosses(box, a, b, samples=64):
    """Whether the segment from a to b passes through box (sampled along its length)."""
    for i in range(samples + 1):
        t = i / samples
        x, y = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
        if box[0] < x < box[2] and box[1] < y < box[3]:
            return True
    return False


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
        check_value_axis(panel, group)
    events = [g.get("class") for g in groups["events"].iter(SVG + "g")]
    for kind in ("landing", "crouch", "stand-up", "lean", "stop-leaning", "run", "pause", "level"):
        check(f"event {kind}" in events, f"plot: no '{kind}' mark on the time axis")
    check("levels: Default, Second" in texts(groups["labels"]), "plot: the levels are not named")
    check_event_names(groups["events"])


def is_round_step(step):
    """1, 2 or 5 times a power of ten."""
    if step <= 0:
        return False
    power = 10 ** math.floor(math.log10(step) + 1e-9)
    return any(abs(step - m * power) <= 1e-6 * power for m in (1, 2, 5, 10))


def check_value_axis(panel, group):
    labels = [t for t in group.iter(SVG + "text") if t.get("class") == "tick-label"]
    values = [float("".join(t.itertext())) for t in labels]
    if not check(len(values) >= 3, f"plot: panel '{panel}' has {len(values)} tick labels"):
        return
    values.sort()
    steps = {round(b - a, 9) for a, b in zip(values, values[1:])}
    step = min(steps)
    check(all(abs(s - step) <= 1e-6 * max(1.0, step) for s in steps) and is_round_step(step),
          f"plot: panel '{panel}' ticks {values} are not round steps")
    check(all(abs(v / step - round(v / step)) < 1e-6 for v in values),
          f"plot: panel '{panel}' ticks {values} are not multiples of their step")
    if values[0] <= 0 <= values[-1]:
        check(any("".join(t.itertext()) in ("0", "0.0", "0.00") for t in labels),
              f"plot: panel '{panel}' has 0 in range {values} but no 0 label")
        check(any(l.get("class") == "zero" for l in group.iter(SVG + "line")), f"plot: panel '{panel}' has no zero line")
    check(any(t.get("class") == "axis-unit" for t in group.iter(SVG + "text")), f"plot: panel '{panel}' has no unit")


def text_box(t, default_size=11.0, em=0.6):
    """The box a text takes, from its position, anchor and font size (about 0.6 em a character)."""
    size = float(t.get("font-size", default_size))
    x, y = float(t.get("x")), float(t.get("y"))
    width = em * size * len("".join(t.itertext()))
    anchor = t.get("text-anchor", "start")
    left = x - width if anchor == "end" else x - width / 2 if anchor == "middle" else x
    return (left, y - 0.8 * size, left + width, y + 0.2 * size)


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def check_event_names(events):
    names = [t for t in events.iter(SVG + "text")]
    boxes = [text_box(t) for t in names]
    for i in range(len(boxes)):
        for j in range(i + 1, len(boxes)):
            check(not overlaps(boxes[i], boxes[j]),
                  f"plot: event names '{''.join(names[i].itertext())}' and '{''.join(names[j].itertext())}' overlap")


def check_zoomed_plot(umbrix, folder):
    """--plot-from/--plot-to draw only that span: its time ticks and events lie inside it."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "config"))
    plot = os.path.join(folder, "plot.svg")
    result = subprocess.run([umbrix, "play", "--quiet", "--seconds", "4", "--config-dir", os.path.join(folder, "config"),
                             "--plot", plot, "--plot-from", "1", "--plot-to", "3"], capture_output=True, text=True)
    if not check(result.returncode == 0, f"plot --plot-from 1 --plot-to 3: exit status {result.returncode}\n{result.stderr}"):
        return
    root = ET.parse(plot).getroot()
    groups = groups_by_id(root)
    times = [float(t[:-2]) for t in texts(groups["EyeOffset-time-axis"])]
    check(len(times) >= 3 and min(times) >= 1 and max(times) <= 3, f"plot: the zoomed time axis has ticks {times}")
    marks = [g.find(SVG + "title").text for g in groups["events"].iter(SVG + "g") if g.get("class", "").startswith("event ")]
    check(marks and all(1 <= float(m.split(" s:")[0]) <= 3 for m in marks), f"plot: zoomed events {marks}")
    check_plot_axes(groups)


def check_plot_axes(groups):
    for panel in ("EyeOffset", "CrouchEyeOffset", "Speed", "ArmSocket", "ViewPitch", "FieldOfView"):
        if panel in groups:
            check_value_axis(panel, groups[panel])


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
    check_zoomed_plot(umbrix, os.path.join(work, "zoomed"))
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
