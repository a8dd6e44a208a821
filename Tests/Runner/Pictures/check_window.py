#!/usr/bin/env python3
"""`umbrix play --window` under an X server the test starts itself (Xvfb): the window opens and
shows the marker box at the pixels the --frames picture of the same view has; closing the window
(WM_DELETE_WINDOW, as a window manager sends it) ends the play with the summary and status 0;
without a display --window says so and points to --frames.

Usage: check_window.py UMBRIX WORK_FOLDER
"""
import csv
import ctypes
import json
import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_frames import read_png  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def read_display_number(read, deadline=None):
    """The display number an X server started with -displayfd writes on the pipe's end `read`
    (closed here), as ":N"; ":" when it wrote none (by the monotonic `deadline`, when given)."""
    number = b""
    while not number.endswith(b"\n") and (deadline is None or time.monotonic() < deadline):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    return ":" + number.decode().strip()


def start_xvfb(screen="800x600x24"):
    """An X server on a free display, and its name (":N")."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", screen, "-nolisten", "tcp"],
                              pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    return server, read_display_number(read)


def read_xwd(data):
    """(width, height, rows of RGB bytes) of an xwd dump in ZPixmap, 32 bits a pixel."""
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    assert bits_per_pixel == 32, bits_per_pixel
    pixels = data[header_size + ncolors * 12:]
    shift = lambda mask: (mask & -mask).bit_length() - 1
    rows = []
    for y in range(height):
        line = bytearray()
        for x in range(width):
            raw = pixels[y * bytes_per_line + x * 4:y * bytes_per_line + x * 4 + 4]
            value = struct.unpack("<I" if byte_order == 0 else ">I", raw)[0]
            line += bytes(((value & m) >> shift(m)) for m in (red_mask, green_mask, blue_mask))
        rows.append(bytes(line))
    return width, height, rows


def red_box(rows, width, height, channels):
    found = [(x, y) for y in range(height) for x in range(width)
             if rows[y][x * channels] > 120 and rows[y][x * channels + 1] < 60 and rows[y][x * channels + 2] < 60]
    if not found:
        return None
    xs, ys = [x for x, _ in found], [y for _, y in found]
    return min(xs), min(ys), max(xs), max(ys)


def close_window(display, window):
    """Sends the window WM_DELETE_WINDOW, as a window manager's close button does."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    d = x11.XOpenDisplay(display.encode())
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(d, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(d, window, 0, 0, ctypes.byref(event))
    x11.XFlush(d)
    x11.XCloseDisplay(d)


def main():
    umbrix, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "config"))
    # A red marker ahead of a player who stands still: every frame after the landing shows the same view.
    level = os.path.join(work, "Marker.json")
    with open(level, "w") as f:
        json.dump({"boxes": [{"center": [0, 0, -50], "extent": [3000, 3000, 50]}],
                   "player": {"location": [0, 0, 100]},
                   "actors": [{"name": "Marker", "location": [600, 0, 150], "extent": [5, 60, 40],
                               "color": [1, 0, 0]}]}, f)
    base = [umbrix, "play", level, "--quiet", "--config-dir", os.path.join(work, "config"), "--size", "320x180"]

    # Without a display: said so, pointing to --frames.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    result = subprocess.run(base + ["--window", "--seconds", "1"], capture_output=True, text=True, env=env)
    check(result.returncode == 1 and "--window needs a display" in result.stderr and "--frames" in result.stderr,
          f"no display: status {result.returncode}, {result.stderr!r}")

    frames = os.path.join(work, "frames")
    subprocess.run(base + ["--seconds", "3", "--frames", frames, "--frame-every", "60"], check=True,
                   capture_output=True)
    with open(os.path.join(frames, "frames.csv")) as f:
        listed = list(csv.DictReader(f))
    width, height, rows = read_png(os.path.join(frames, listed[-1]["file"]))
    expected = red_box(rows, width, height, 4)
    check(expected is not None, "the --frames picture shows no marker")

    server, display = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display)
        play = subprocess.Popen(base + ["--window", "--stats"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, env=env)
        found = subprocess.run(["xdotool", "search", "--sync", "--name", "^Umbrix$"], capture_output=True, text=True,
                               env=env, timeout=20)
        window = int(found.stdout.split()[0])
        time.sleep(2.5)  # the landing is over
        dump = subprocess.run(["xwd", "-silent", "-id", str(window)], capture_output=True, env=env, check=True).stdout
        shot_width, shot_height, shot = read_xwd(dump)
        check((shot_width, shot_height) == (320, 180), f"the window is {shot_width}x{shot_height}")
        seen = red_box(shot, shot_width, shot_height, 3)
        print("marker: window", seen, "picture", expected)
        if check(seen is not None, "the window shows no marker") and expected:
            check(all(abs(a - b) <= 1 for a, b in zip(seen, expected)),
                  f"the window's marker at {seen}, the picture's at {expected}")
        close_window(display, window)
        out, err = play.communicate(timeout=20)
        check(play.returncode == 0, f"closing the window: status {play.returncode}, {err!r}")
        check("Summary:" in out, "closing the window: no summary")

        # A window play's trace is the headless trace: the same ticks, drawing or not.
        traces = []
        for extra in ([], ["--window"]):
            trace = os.path.join(work, f"trace{len(traces)}.csv")
            subprocess.run(base + ["--seconds", "2", "--trace", trace] + extra, check=True, capture_output=True,
                           env=env, timeout=60)
            with open(trace, "rb") as f:
                traces.append(f.read())
        check(traces[0] == traces[1], "the window play's trace differs from the headless one")

        # A window play recorded to a video: the frames at --size, on the window's context.
        bin_dir = os.path.join(work, "bin")
        os.makedirs(bin_dir, exist_ok=True)
        with open(os.path.join(bin_dir, "ffmpeg"), "w") as f:
            f.write('#!/bin/sh\nexec cat > "$FFMPEG_BYTES"\n')
        os.chmod(os.path.join(bin_dir, "ffmpeg"), 0o755)
        recorded = dict(env, PATH=bin_dir + os.pathsep + env.get("PATH", ""),
                        FFMPEG_BYTES=os.path.join(work, "ffmpeg-bytes"))
        result = subprocess.run(base[:-2] + ["--window", "--seconds", "1", "--size", "320x180", "--video",
                                             os.path.join(work, "play.mp4")], capture_output=True, text=True,
                                env=recorded, timeout=60)
        check(result.returncode == 0, f"--window --video: status {result.returncode}, {result.stderr!r}")
        if result.returncode == 0:
            got = os.path.getsize(recorded["FFMPEG_BYTES"])
            check(got == 60 * 320 * 180 * 4, f"--window --video: ffmpeg got {got} bytes, not 60 frames")
    finally:
        server.terminate()
        server.wait()

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
