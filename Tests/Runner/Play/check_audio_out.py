#!/usr/bin/env python3
"""umbrix play --audio-out as a user runs it.

  check_audio_out.py UMBRIX WORK LEVELS

1. Levels/Sounds/Mix.json: two looping tones, 480 Hz in Music and 3 kHz in a class under Music;
   its script sets the Music category to 0.5 at the start and to 0 in frame 30. The file holds
   the play's length at 48,000 x dt frames a frame; each tone has 0.4 x 0.5 (band split) until
   the block of frame 31 (frame 24,000), where a 240-frame linear ramp takes both to silence,
   which then lasts to the end (the child class follows its parent).
2. The default level: two renders are byte-identical, and the trace and the timeline are the
   same with --audio-out as without it.
3. Streamed sounds (longer than 20 s), written here: a 21 s loop at 16 kHz plays for 24 s and
   wraps at 21 s with the very samples the whole decoder makes on both sides of the wrap; a
   25 s float file with a NaN at 2 s is reported once, naming it, and stops there while the
   loop plays on; two renders are byte-identical.
"""

import math
import os
import shutil
import struct
import subprocess
import sys


def fail(message):
    print("check_audio_out: " + message, file=sys.stderr)
    sys.exit(1)


def play(umbrix, work, args):
    config = os.path.join(work, "config")
    shutil.rmtree(config, ignore_errors=True)
    run = subprocess.run([umbrix, "play", "--config-dir", config] + args, capture_output=True, text=True)
    if run.returncode != 0:
        fail("umbrix play %s: exit status %d\n%s" % (" ".join(args), run.returncode, run.stderr))
    return run.stdout


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        fail(path + ": not a RIFF/WAVE file")
    tag, channels, rate, _, align, bits = struct.unpack_from("<HHIIHH", data, 20)
    if (tag, channels, rate, align, bits) != (3, 2, 48000, 8, 32):
        fail("%s: expected float stereo 48 kHz, got tag %d, %d channels, %d Hz, %d bits" % (path, tag, channels, rate, bits))
    at = data.find(b"data", 36)
    (size,) = struct.unpack_from("<I", data, at + 4)
    if at + 8 + size != len(data):
        fail("%s: the data chunk's size %d does not match the file" % (path, size))
    samples = struct.unpack_from("<%df" % (size // 4), data, at + 8)
    return samples[0::2], samples[1::2]


def amplitude(samples, hz):
    s = c = 0.0
    for i, x in enumerate(samples):
        phase = 2.0 * math.pi * hz * i / 48000.0
        s += x * math.sin(phase)
        c += x * math.cos(phase)
    return 2.0 * math.hypot(s, c) / len(samples)


def rms(samples):
    return math.sqrt(sum(x * x for x in samples) / len(samples)) if samples else 0.0


def check_mix(umbrix, work, levels):
    out = os.path.join(work, "mix.wav")
    play(umbrix, work, [os.path.join(levels, "Sounds", "Mix.json"), "--seconds", "1", "--quiet", "--audio-out", out])
    left, right = read_wav(out)
    if len(left) != 48000:
        fail("mix.wav: %d frames for 60 frames of 1/60 s, expected 48000" % len(left))
    if left != right:
        fail("mix.wav: a 2D mix differs between its channels")
    # Before the change: whole periods of both tones in frames 2400 to 24000.
    before = list(left[2400:24000])
    for hz in (480.0, 3000.0):
        got = amplitude(before, hz)
        if abs(got - 0.2) > 0.2 * 0.0005 + 2e-5:  # the files' 16-bit dither
            fail("mix.wav: the %g Hz tone has amplitude %.6f before the change, expected 0.2 (0.4 x 0.5)" % (hz, got))
    if abs(rms(left[23200:24000]) - 0.2) > 0.002:
        fail("mix.wav: the last block before the change is not at full level (RMS %.5f)" % rms(left[23200:24000]))
    ramp = left[24000:24240]
    for k, x in enumerate(ramp):
        # Each tone at 0.2 x the ramp's gain 1 - (k + 1) / 240.
        if abs(x) > 0.4 * (1.0 - (k + 1) / 240.0) + 1e-4:
            fail("mix.wav: frame %d of the ramp is %.6f, above its envelope" % (k, x))
    if rms(ramp) < 0.05:
        fail("mix.wav: no ramp: the change cut the sound at once (RMS %.5f)" % rms(ramp))
    if any(x != 0.0 for x in left[24240:]):
        fail("mix.wav: sound after the ramp to 0 (the parent's silence must reach the child)")


def check_default_level(umbrix, work):
    outputs = []
    for run in (1, 2, 3):
        trace = os.path.join(work, "trace%d.csv" % run)
        args = ["--seconds", "12", "--trace", trace]
        if run < 3:
            args += ["--audio-out", os.path.join(work, "default%d.wav" % run)]
        outputs.append((play(umbrix, work, args), open_bytes(trace)))
    first, second = open_bytes(os.path.join(work, "default1.wav")), open_bytes(os.path.join(work, "default2.wav"))
    if first != second:
        fail("two renders of the default level differ")
    if len(first) != 58 + 8 * 12 * 48000:
        fail("default1.wav: %d bytes for 12 s, expected %d" % (len(first), 58 + 8 * 12 * 48000))
    left, _ = read_wav(os.path.join(work, "default1.wav"))
    if rms(left[:48000]) < 0.01:
        fail("default1.wav: the default level's first second is silent (its music autoplays)")
    if outputs[0] != outputs[2]:
        fail("--audio-out changed the default level's timeline or trace")


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def write_wav(path, rate, samples, floats):
    data = struct.pack("<%d%s" % (len(samples), "f" if floats else "h"), *samples)
    tag, bits = (3, 32) if floats else (1, 16)
    fmt = struct.pack("<HHIIHH", tag, 1, rate, rate * bits // 8, bits // 8, bits)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 24 + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def check_streamed(umbrix, work):
    folder = os.path.join(work, "Stream")
    os.makedirs(folder)
    # 21 s at 16 kHz: 250 Hz, a whole number of periods.
    loop = [int(round(0.2 * 32767 * math.sin(2 * math.pi * 250 * i / 16000))) for i in range(21 * 16000)]
    write_wav(os.path.join(folder, "Long.wav"), 16000, loop, False)
    broken = [0.1 * math.sin(2 * math.pi * 500 * i / 8000) for i in range(25 * 8000)]
    broken[2 * 8000] = float("nan")
    write_wav(os.path.join(folder, "Broken.wav"), 8000, broken, True)
    level = os.path.join(folder, "Stream.json")
    with open(level, "w") as f:
        f.write("""{
  "sounds": {
    "Long": {"file": "Long.wav", "loop": true, "autoplay": true},
    "Broken": {"file": "Broken.wav", "loop": true, "autoplay": true}
  },
  "boxes": [{"center": [0, 0, -50], "extent": [1000, 1000, 50]}],
  "player": {"location": [0, 0, 100]}
}
""")
    renders = []
    for run in (1, 2):
        out = os.path.join(work, "stream%d.wav" % run)
        config = os.path.join(work, "config")
        shutil.rmtree(config, ignore_errors=True)
        done = subprocess.run([umbrix, "play", "--config-dir", config, level, "--seconds", "24", "--quiet",
                               "--audio-out", out], capture_output=True, text=True)
        if done.returncode != 0:
            fail("umbrix play Stream.json: exit status %d\n%s" % (done.returncode, done.stderr))
        reports = [line for line in done.stderr.splitlines() if "Broken.wav" in line]
        if len(reports) != 1 or "sample 16000 is not a finite number" not in reports[0]:
            fail("Stream.json: expected one report of Broken.wav's NaN, got:\n" + done.stderr)
        renders.append(open_bytes(out))
    if renders[0] != renders[1]:
        fail("two renders of Stream.json differ")
    left, right = read_wav(os.path.join(work, "stream1.wav"))
    if len(left) != 24 * 48000 or left != right:
        fail("stream1.wav: %d frames, expected 24 s of a 2D mix" % len(left))
    # The loop as the whole decoder makes it: 16-bit samples, each blended a third and two thirds
    # of the way to the next (the last held), in float.
    samples = [f32(v / 32768.0) for v in loop]
    def whole(frame):
        i, k = divmod(frame, 3)
        a, b = samples[i], samples[min(i + 1, len(samples) - 1)]
        return f32(a + f32(f32(b - a) * f32(k / 3.0)))
    wrap = 21 * 48000
    for frame in range(wrap - 300, wrap + 300):
        expected = whole(frame % wrap)
        if left[frame] != expected:
            fail("stream1.wav: frame %d around the loop's wrap is %.9f, expected %.9f" % (frame, left[frame], expected))
    # The broken file stopped within its first 2 s; the loop alone after that, as at its start.
    for frame in range(2 * 48000, 3 * 48000, 7):
        if left[frame] != whole(frame) or left[frame + wrap] != whole(frame):
            fail("stream1.wav: frame %d is not the loop alone after the broken file stopped" % frame)
    if abs(left[48024] - whole(48024)) < 1e-3:  # a crest of the 500 Hz tone
        fail("stream1.wav: the broken file is not heard before its NaN")


def open_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    umbrix, work, levels = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    check_mix(umbrix, work, levels)
    check_default_level(umbrix, work)
    check_streamed(umbrix, work)


if __name__ == "__main__":
    main()
