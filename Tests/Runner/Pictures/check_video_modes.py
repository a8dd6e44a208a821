#!/usr/bin/env python3
"""The game viewport of `umbrix play --window` is the window, under X servers the test starts:

- Xvfb: a script's SetVideoSettings 800x600 windowed resizes the window (its size read back from
  X); the window resized and moved from outside reaches the viewport (the timeline's "video mode
  applied") and the user settings (the saved window position); the viewport opens at the
  window's --size.
- Xvfb with a small window manager (matchbox-window-manager): windowed full screen and full screen
  cover the screen, and windowed gives the window its size back. Without the window manager this
  part says so and is skipped.
- Xorg with its dummy video driver, which offers real display modes: the settings list the
  server's modes, not the level file's, and a full-screen change to 640x480 switches the screen's
  mode, and a return to windowed gives the screen its mode back. Where Xorg cannot start (no
  dummy driver, no permission), this part says so and is skipped.

Usage: check_video_modes.py UMBRIX WORK_FOLDER
"""
import ctypes
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_window import close_window, read_display_number, start_xvfb  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


VIDEO = ("bVSync = false, antiAliasingQuality = 1, effectsQuality = 1, postProcessQuality = 1, "
         "resolutionQuality = 100, shadowQuality = 1, textureQuality = 1, viewDistanceQuality = 1")


def write_level(work, name, steps):
    """A level whose script, at frame N, sets the video settings (width, height, window mode) of
    steps[N]; at frame 2 it notes the screen resolutions the settings list."""
    script = ['local Library = umbrix.class("ExtendedBPFunctionLibrary")', "local Level = {}",
              "local frames, note = 0, nil", "function Level.start(level) note = level.note end",
              "function Level.update(dt)", "    frames = frames + 1", "    if frames == 2 then",
              "        local r = Library.GetScreenResolutions{IncludeRefreshRates = false}",
              "        local listed = {}",
              "        for i = 1, #r.Widths do listed[#listed + 1] = r.Widths[i] .. 'x' .. r.Heights[i] end",
              "        note('resolutions ' .. table.concat(listed, ' '))"]
    for frame, (width, height, mode) in sorted(steps.items()):
        script.append(f"    elseif frames == {frame} then")
        script.append(f"        Library.SetVideoSettings{{width = {width}, height = {height}, windowMode = {mode}, "
                      f"{VIDEO}}}")
    script += ["    end", "end", "return Level"]
    with open(os.path.join(work, name + ".lua"), "w") as f:
        f.write("\n".join(script) + "\n")
    path = os.path.join(work, name + ".json")
    with open(path, "w") as f:
        json.dump({"script": name + ".lua", "displayModes": [{"width": 1920, "height": 1080}],
                   "boxes": [{"center": [0, 0, -50], "extent": [3000, 3000, 50]}],
                   "player": {"location": [0, 0, 100]}}, f)
    return path


def x_window_geometry(display, window):
    """(x, y, width, height) of the window on the screen, or None."""
    shown = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                           env=dict(os.environ, DISPLAY=display)).stdout
    fields = [re.search(pattern + r": +(-?\d+)", shown) for pattern in
              ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
    return tuple(int(f.group(1)) for f in fields) if all(fields) else None


def x_window_size(display, window):
    shown = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                           env=dict(os.environ, DISPLAY=display)).stdout
    width = re.search(r"Width: (\d+)", shown)
    height = re.search(r"Height: (\d+)", shown)
    return (int(width.group(1)), int(height.group(1))) if width and height else None


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return condition()


def find_window(env):
    found = subprocess.run(["xdotool", "search", "--sync", "--name", "^Umbrix$"], capture_output=True, text=True,
                           env=env, timeout=20)
    return int(found.stdout.split()[0])


class RandR:
    """The screen's modes and its first CRTC's current size, read through libXrandr."""

    class ModeInfo(ctypes.Structure):
        _fields_ = [("id", ctypes.c_ulong), ("width", ctypes.c_uint), ("height", ctypes.c_uint),
                    ("dotClock", ctypes.c_ulong), ("hSyncStart", ctypes.c_uint), ("hSyncEnd", ctypes.c_uint),
                    ("hTotal", ctypes.c_uint), ("hSkew", ctypes.c_uint), ("vSyncStart", ctypes.c_uint),
                    ("vSyncEnd", ctypes.c_uint), ("vTotal", ctypes.c_uint), ("name", ctypes.c_char_p),
                    ("nameLength", ctypes.c_uint), ("modeFlags", ctypes.c_ulong)]

    class ScreenResources(ctypes.Structure):
        pass

    class CrtcInfo(ctypes.Structure):
        _fields_ = [("timestamp", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                    ("width", ctypes.c_uint), ("height", ctypes.c_uint), ("mode", ctypes.c_ulong),
                    ("rotation", ctypes.c_ushort), ("noutput", ctypes.c_int),
                    ("outputs", ctypes.POINTER(ctypes.c_ulong)), ("rotations", ctypes.c_ushort),
                    ("npossible", ctypes.c_int), ("possible", ctypes.POINTER(ctypes.c_ulong))]

    ScreenResources._fields_ = [("timestamp", ctypes.c_ulong), ("configTimestamp", ctypes.c_ulong),
                                ("ncrtc", ctypes.c_int), ("crtcs", ctypes.POINTER(ctypes.c_ulong)),
                                ("noutput", ctypes.c_int), ("outputs", ctypes.POINTER(ctypes.c_ulong)),
                                ("nmode", ctypes.c_int), ("modes", ctypes.POINTER(ModeInfo))]

    def __init__(self, display):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.xrr = ctypes.cdll.LoadLibrary("libXrandr.so.2")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xrr.XRRGetScreenResources.restype = ctypes.POINTER(self.ScreenResources)
        self.xrr.XRRGetScreenResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xrr.XRRFreeScreenResources.argtypes = [ctypes.c_void_p]
        self.xrr.XRRGetCrtcInfo.restype = ctypes.POINTER(self.CrtcInfo)
        self.xrr.XRRGetCrtcInfo.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ulong]
        self.xrr.XRRFreeCrtcInfo.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise OSError(f"cannot open display {display}")

    def read(self):
        """(sizes of the screen's modes, the first active CRTC's size)."""
        resources = self.xrr.XRRGetScreenResources(self.display, self.x11.XDefaultRootWindow(self.display))
        sizes = {(resources.contents.modes[i].width, resources.contents.modes[i].height)
                 for i in range(resources.contents.nmode)}
        current = None
        for i in range(resources.contents.ncrtc):
            crtc = self.xrr.XRRGetCrtcInfo(self.display, resources, resources.contents.crtcs[i])
            if crtc.contents.mode != 0 and current is None:
                current = (crtc.contents.width, crtc.contents.height)
            self.xrr.XRRFreeCrtcInfo(crtc)
        self.xrr.XRRFreeScreenResources(resources)
        return sizes, current

    def close(self):
        self.x11.XCloseDisplay(self.display)


XORG_CONF = """Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768" "800x600" "640x480"
    EndSubSection
EndSection
"""


def start_xorg(work):
    """Xorg with the dummy driver on a free display: (server, ":N"), or (None, why)."""
    if shutil.which("Xorg") is None:
        return None, "no Xorg (apt-get install xserver-xorg-core xserver-xorg-video-dummy)"
    folder = os.path.join(work, "xorg")
    os.makedirs(os.path.join(folder, "conf.d"), exist_ok=True)
    with open(os.path.join(folder, "xorg.conf"), "w") as f:
        f.write(XORG_CONF)
    read, write = os.pipe()
    server = subprocess.Popen(["Xorg", "-config", os.path.join(folder, "xorg.conf"), "-configdir",
                               os.path.join(folder, "conf.d"), "-noreset", "-nolisten", "tcp", "-logfile",
                               os.path.join(folder, "Xorg.log"), "-displayfd", str(write)],
                              pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    display = read_display_number(read, deadline=time.monotonic() + 20)
    if display == ":":
        server.kill()
        server.wait()
        return None, f"Xorg did not start (see {os.path.join(folder, 'Xorg.log')})"
    return server, display


def under_xvfb(umbrix, work, base):
    level = write_level(work, "Windowed", {10: (800, 600, 2)})
    server, display = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display)
        play = subprocess.Popen([base[0], "play", level] + base[2:] + ["--window"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, env=env)
        window = find_window(env)
        size = wait_for(lambda: x_window_size(display, window) == (800, 600), 10)
        check(size, f"SetVideoSettings 800x600 windowed: the window is {x_window_size(display, window)}")
        # As a person (or a window manager) resizes and moves it.
        subprocess.run(["xdotool", "windowsize", str(window), "500", "400"], env=env, check=True)
        subprocess.run(["xdotool", "windowmove", str(window), "40", "30"], env=env, check=True)
        time.sleep(1.0)
        close_window(display, window)
        out, err = play.communicate(timeout=20)
        check(play.returncode == 0, f"the windowed play: status {play.returncode}, {err!r}")
        check(re.search(r"resolutions 800x600\n", out), "under Xvfb the settings do not list its one mode:\n" + out)
        check(re.search(r"viewport opened +320x180 windowed", out),
              "the viewport does not open at the window's --size:\n" + out)
        check(re.search(r"video mode applied +800x600 windowed", out), "no 800x600 in the timeline:\n" + out)
        check(re.search(r"video mode applied +500x400 windowed", out),
              "the window resized to 500x400 did not reach the viewport:\n" + out)
        with open(os.path.join(work, "config", "GameUserSettings.ini")) as f:
            saved = f.read()
        check(re.search(r"WindowPosX=40\b", saved) and re.search(r"WindowPosY=30\b", saved),
              "the moved window's position was not saved:\n" + saved)
    finally:
        server.terminate()
        server.wait()


def under_window_manager(umbrix, work, base):
    manager = shutil.which("matchbox-window-manager")
    if manager is None:
        print("SKIPPED the window manager part: no matchbox-window-manager "
              "(apt-get install matchbox-window-manager)")
        return
    # Matchbox gives an application's window the screen below its title bar; a full-screen one
    # gets the whole screen.
    level = write_level(work, "Covering", {60: (640, 480, 1), 120: (320, 180, 2), 180: (640, 480, 0),
                                           240: (320, 180, 2)})
    server, display = start_xvfb("800x600x24")
    env = dict(os.environ, DISPLAY=display)
    wm = subprocess.Popen([manager], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        play = subprocess.Popen([base[0], "play", level] + base[2:] + ["--window", "--seconds", "5"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
        window = find_window(env)
        whole = (0, 0, 800, 600)
        for what, covers in (("windowed", False), ("windowed full screen", True), ("windowed again", False),
                             ("full screen", True), ("windowed at the end", False)):
            shown = wait_for(lambda: (x_window_geometry(display, window) == whole) == covers, 8)
            check(shown, f"{what} under a window manager: the window is at {x_window_geometry(display, window)}"
                         f" ({'not ' if covers else ''}over the whole 800x600 screen)")
            print(what, x_window_geometry(display, window))
        out, err = play.communicate(timeout=30)
        check(play.returncode == 0, f"the play under a window manager: status {play.returncode}, {err!r}")
    finally:
        wm.terminate()
        wm.wait()
        server.terminate()
        server.wait()


def under_xorg(umbrix, work, base):
    server, display = start_xorg(work)
    if server is None:
        print(f"SKIPPED the display-mode part: {display}")
        return
    try:
        randr = RandR(display)
        modes, before = randr.read()
        print("Xorg modes", sorted(modes), "current", before)
        level = write_level(work, "FullScreen", {20: (640, 480, 0), 150: (320, 180, 2)})
        env = dict(os.environ, DISPLAY=display)
        play = subprocess.Popen([base[0], "play", level] + base[2:] + ["--window", "--seconds", "4"], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=env)
        switched = wait_for(lambda: randr.read()[1] == (640, 480), 8)
        check(switched, f"full screen at 640x480: the screen is at {randr.read()[1]}, not 640x480")
        back = wait_for(lambda: randr.read()[1] == before, 8)
        check(back, f"back to windowed: the screen is at {randr.read()[1]}, not {before}")
        out, err = play.communicate(timeout=30)
        check(play.returncode == 0, f"the full-screen play: status {play.returncode}, {err!r}")
        listed = re.search(r"resolutions ([0-9x ]+)\n", out)
        if check(listed, "no resolutions noted:\n" + out):
            got = {tuple(int(n) for n in size.split("x")) for size in listed.group(1).split()}
            check(got == modes and (1920, 1080) not in modes,
                  f"the settings list {sorted(got)}, the server has {sorted(modes)}")
        randr.close()
    finally:
        server.terminate()
        server.wait()


def main():
    umbrix, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "config"))
    base = [umbrix, "play", "--config-dir", os.path.join(work, "config"), "--size", "320x180"]
    under_xvfb(umbrix, work, base)
    under_window_manager(umbrix, work, base)
    under_xorg(umbrix, work, base)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
