#!/usr/bin/env python3
"""Pictures of the player's view (`umbrix play --frames`, `--contact-sheet`) of the default level:
drawing changes nothing in the play (trace, timeline and summary byte-identical with and without
pictures), the same play gives the same pictures, a level change shows the loading screen's
throbber and then the new level, and outputs that cannot be written stop the command before the
play.

Usage: check_frames.py UMBRIX WORK_FOLDER
"""
import csv
import os
import shutil
import struct
import subprocess
import sys
import zlib

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def read_png(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA PNG without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color == 6, f"{path}: not 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def play(umbrix, folder, *extra):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "config"))
    out = lambda name: os.path.join(folder, name)
    result = subprocess.run([umbrix, "play", "--quiet", "--config-dir", out("config"), "--trace", out("trace.csv"),
                             "--timeline-json", out("timeline.jsonl"), *extra], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"umbrix play {' '.join(extra)}: exit status {result.returncode}\n{result.stderr}")
    return result.stdout


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    umbrix, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    plain = os.path.join(work, "plain")
    runs = [os.path.join(work, f"frames{i}") for i in (1, 2)]
    summary = play(umbrix, plain)
    for run in runs:
        drawn = play(umbrix, run, "--frames", os.path.join(run, "frames"), "--frame-every", "120", "--size", "160x90",
                     "--contact-sheet", os.path.join(run, "sheet.png"))
        check(drawn == summary, "the summary differs with pictures")
        for name in ("trace.csv", "timeline.jsonl"):
            check(contents(os.path.join(run, name)) == contents(os.path.join(plain, name)),
                  f"{name} differs with pictures")

    # The same play, the same pictures.
    folders = [os.path.join(run, "frames") for run in runs]
    names = sorted(os.listdir(folders[0]))
    check(names == sorted(os.listdir(folders[1])), "the two plays wrote different files")
    for name in names:
        check(contents(os.path.join(folders[0], name)) == contents(os.path.join(folders[1], name)),
              f"{name} differs between two plays")
    check(contents(os.path.join(runs[0], "sheet.png")) == contents(os.path.join(runs[1], "sheet.png")),
          "the contact sheet differs between two plays")

    with open(os.path.join(folders[0], "frames.csv")) as f:
        listed = list(csv.DictReader(f))
    check([r["file"] for r in listed] == [n for n in names if n.endswith(".png")], "frames.csv does not list the files")
    # 2400 frames, one picture every 120 (the first included), the loading screen and the new
    # level's first frame.
    check(len(listed) == 22, f"{len(listed)} pictures")
    loading = [i for i, r in enumerate(listed) if r["shows"] == "loading screen"]
    if check(len(loading) == 1, f"{len(loading)} loading screen pictures"):
        i = loading[0]
        check(listed[i]["level"] == "Default", "the loading screen is not shown when the default level ends")
        after = listed[i + 1]
        check(after["level"] == "Second" and after["shows"] == "view" and
              int(after["frame"]) == int(listed[i]["frame"]) + 1,
              f"the picture after the loading screen is {after}")
        width, height, rows = read_png(os.path.join(folders[0], listed[i]["file"]))
        check((width, height) == (160, 90), f"the loading screen is {width}x{height}")
        bright = [(x, y) for y in range(height) for x in range(width)
                  if min(rows[y][x * 4:x * 4 + 3]) > 60]
        black = sum(1 for y in range(height) for x in range(width) if max(rows[y][x * 4:x * 4 + 3]) == 0)
        if check(bright, "the loading screen shows no throbber"):
            cx = sum(x for x, _ in bright) / len(bright)
            cy = sum(y for _, y in bright) / len(bright)
            check(abs(cx - 80) < 4 and abs(cy - 45) < 6, f"the throbber is not centred ({cx:.1f}, {cy:.1f})")
        check(black + len(bright) > 0.95 * width * height, "the loading screen is not a throbber on black")
    # The script sets the viewport to 1280x720 at 5 s: the pictures keep --size.
    for row in listed:
        with open(os.path.join(folders[0], row["file"]), "rb") as f:
            size = struct.unpack(">II", f.read(24)[16:24])
        if not check(size == (160, 90), f"{row['file']} at {row['time']} s is {size[0]}x{size[1]}, not --size"):
            break

    # Outputs that cannot be written stop the command before the play.
    not_a_folder = os.path.join(work, "not-a-folder")
    with open(not_a_folder, "w") as f:
        f.write("x")
    # No GL 3.3 core context: the renderer the driver gave, and how to install Mesa.
    result = subprocess.run([umbrix, "play", "--quiet", "--config-dir", os.path.join(work, "config"), "--frames",
                             os.path.join(work, "old-gl")], capture_output=True, text=True,
                            env=dict(os.environ, MESA_GL_VERSION_OVERRIDE="3.0"))
    check(result.returncode == 1 and "no OpenGL 3.3 core context" in result.stderr and
          "the driver's renderer is " in result.stderr and "apt-get install libgl1-mesa-dri" in result.stderr and
          result.stdout == "", f"an old GL: status {result.returncode}, {result.stderr!r}")

    for args, message in [
            (["--frames", not_a_folder], f"{not_a_folder}: cannot write the frames there: it is not a folder"),
            (["--frames", os.path.join(work, "missing", "frames")], "cannot make the frames folder"),
            (["--contact-sheet", os.path.join(work, "missing", "sheet.png")], "cannot write the contact sheet"),
            (["--frames", os.path.join(work, "sized"), "--size", "160by90"], "--size expects WIDTHxHEIGHT")]:
        trace = os.path.join(work, "refused.csv")
        if os.path.exists(trace):
            os.remove(trace)
        result = subprocess.run([umbrix, "play", "--quiet", "--config-dir", os.path.join(work, "config"), "--trace",
                                 trace, *args], capture_output=True, text=True)
        check(result.returncode == 1 and message in result.stderr,
              f"{args}: status {result.returncode}, {result.stderr!r}")
        check(not os.path.exists(trace) and result.stdout == "", f"{args}: the play ran")

    # --video pipes every frame to the ffmpeg command: a stand-in on PATH records its arguments
    # and the bytes it got.
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    stand_in = os.path.join(bin_dir, "ffmpeg")
    with open(stand_in, "w") as f:
        f.write('#!/bin/sh\nprintf "%s\\n" "$@" > "$FFMPEG_ARGS"\nexec cat > "$FFMPEG_BYTES"\n')
    os.chmod(stand_in, 0o755)
    video = os.path.join(work, "play.mp4")
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""),
               FFMPEG_ARGS=os.path.join(work, "ffmpeg-args"), FFMPEG_BYTES=os.path.join(work, "ffmpeg-bytes"))
    result = subprocess.run([umbrix, "play", "--quiet", "--seconds", "1", "--config-dir", os.path.join(work, "config"),
                             "--video", video, "--size", "160x90"], capture_output=True, text=True, env=env)
    if check(result.returncode == 0, f"--video: status {result.returncode}, {result.stderr!r}"):
        with open(env["FFMPEG_ARGS"]) as f:
            args = f.read().split("\n")[:-1]
        check(args == ["-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", "160x90",
                       "-r", "60", "-i", "-", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "20", video],
              f"ffmpeg's arguments: {args}")
        got = os.path.getsize(env["FFMPEG_BYTES"])
        check(got == 60 * 160 * 90 * 4, f"ffmpeg got {got} bytes, not 60 frames of 160x90 RGBA")
    # An ffmpeg that stops at once: the play says so.
    with open(stand_in, "w") as f:
        f.write("#!/bin/sh\nexit 3\n")
    result = subprocess.run([umbrix, "play", "--quiet", "--seconds", "1", "--config-dir", os.path.join(work, "config"),
                             "--video", video, "--size", "160x90"], capture_output=True, text=True, env=env)
    check(result.returncode == 1 and "ffmpeg" in result.stderr, f"a failing ffmpeg: {result.returncode}, {result.stderr!r}")
    # No ffmpeg at all: the Debian package is named, before the play.
    result = subprocess.run([umbrix, "play", "--quiet", "--config-dir", os.path.join(work, "config"), "--video", video],
                            capture_output=True, text=True, env=dict(os.environ, PATH=os.path.join(work, "nothing")))
    check(result.returncode == 1 and "apt-get install ffmpeg" in result.stderr and result.stdout == "",
          f"no ffmpeg: {result.returncode}, {result.stderr!r}")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
