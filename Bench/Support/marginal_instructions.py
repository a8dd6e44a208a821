#!/usr/bin/env python3
"""Instructions per operation of one Google Benchmark, counted by callgrind.

Runs the benchmark twice under callgrind, collecting only inside the benchmark's function, for
two run lengths, and divides the difference of the two totals by the difference of the calls of
FUNCTION (one call per operation): what setting the benchmark up costs is not counted, and the
machine's load does not move the figure.

    Bench/Support/marginal_instructions.py build-dev/bin/ScriptBench BM_Lua_Named \\
        'UExtendedBPFunctionLibrary::NormalizeRotation(float)'

FUNCTION is the callee's name as callgrind writes it (demangled, with its parameter types).
"""

import os
import re
import subprocess
import sys
import tempfile


def count(binary: str, benchmark: str, function: str, min_time: float) -> tuple[int, int]:
    """(instructions, calls of function) of one run under callgrind."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", f"--toggle-collect=*{benchmark}(*",
             f"--callgrind-out-file={out}", binary, f"--benchmark_filter={benchmark}$",
             f"--benchmark_min_time={min_time}"],
            capture_output=True, text=True)
        if run.returncode != 0 or not os.path.exists(out):
            sys.exit(f"{binary}: the run under callgrind failed:\n{run.stderr[-2000:]}")
        names: dict[str, str] = {}
        total = 0
        calls = 0
        callee = None
        with open(out, errors="replace") as profile:
            for line in profile:
                if line.startswith("totals:") or line.startswith("summary:"):
                    total = int(line.split()[1])
                    continue
                # Names are compressed: "(id) name" the first time, "(id)" after it.
                named = re.match(r"(c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
                if named:
                    kind, ident, name = named.groups()
                    if name:
                        names[ident] = name
                    if kind == "cfn":
                        callee = names.get(ident, "")
                    continue
                if line.startswith("calls=") and callee is not None:
                    if callee == function:
                        calls += int(line.split("=")[1].split()[0])
                    callee = None
        return total, calls


def main() -> None:
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    binary, benchmark, function = sys.argv[1:]
    short_total, short_calls = count(binary, benchmark, function, 0.02)
    long_total, long_calls = count(binary, benchmark, function, 0.2)
    if long_calls <= short_calls:
        sys.exit(f"no calls of '{function}' told the two runs apart (is the name as callgrind writes it?)")
    per_call = (long_total - short_total) / (long_calls - short_calls)
    print(f"{benchmark}: {per_call:.1f} instructions per call of {function} "
          f"({long_calls - short_calls} calls apart)")


if __name__ == "__main__":
    main()
