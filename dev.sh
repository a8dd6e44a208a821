#!/usr/bin/env bash
# Set-up and build entry point of the project (see README.md, "Building").
#
#   ./dev.sh deps                     install the Debian packages the builds need (only those missing)
#   ./dev.sh run [umbrix arguments]   install what is missing, build, run umbrix (default job)
#   ./dev.sh test                     install what is missing, build, run every test
#   ./dev.sh sanitize                 the tests again, built with AddressSanitizer and UBSan (Clang 14)
#   ./dev.sh release                  Release build with Clang 14, and its tests
#   ./dev.sh bench [--smoke] [ARGS]   build and run every benchmark, print their figures
#                                     (--smoke: each once, briefly; ARGS go to every benchmark)
#
# Builds use the presets of CMakePresets.json (dev, asan, release-clang), in build-<preset>/.
# Everything the build prints goes to standard error, so standard output is the program's own
# (`./dev.sh run registry --json > reg.json`). Jobs: $UMBRIX_JOBS, else
# $CMAKE_BUILD_PARALLEL_LEVEL, else every processor.
#   ./dev.sh fuzz [SECONDS]           build the fuzz targets (in the sanitizer build, preset asan) and
#                                     run each for SECONDS (default 60) on its corpus; fails on the
#                                     first crash
#
# Works as root or through sudo on Debian 12. Packages are installed only when missing, without
# recommended extras; every command but `deps` does so first unless UMBRIX_NO_INSTALL=1, which only
# names the missing packages and goes on (for machines whose packages are managed otherwise).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ ninja-build pkg-config ccache googletest libgtest-dev libgmock-dev libbenchmark-dev
          libicu-dev liblua5.4-dev nlohmann-json3-dev libcli11-dev librecast-dev libbullet-dev python3
          clang-14 libclang-rt-14-dev libxxhash-dev lua5.4
          libsdl2-dev libopengl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libstb-dev zlib1g-dev
          xvfb xdotool x11-apps x11-utils xserver-xorg-core xserver-xorg-video-dummy libxrandr2
          matchbox-window-manager)

JOBS=${UMBRIX_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "${UMBRIX_NO_INSTALL:-0}" = 1 ] && [ "$mode" != deps ]; then
        echo "dev.sh: not installing (UMBRIX_NO_INSTALL=1); missing: ${missing[*]}" >&2
        return 0
    fi
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# build PRESET [TARGET...]: configure (once) and build, all output on standard error.
build() {
    local preset=$1; shift
    cmake --preset "$preset" >&2
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build --preset "$preset" -j "$JOBS" "${targets[@]}" >&2
}

run_tests() {
    ctest --preset "$1" -j "$JOBS"
}

# Every benchmark program the build lists, one after the other.
run_benchmarks() {
    local dir=$1; shift
    local args=("$@")
    if [ "${args[0]:-}" = "--smoke" ]; then
        # A smoke run: every benchmark once, as briefly as it goes; the figures mean nothing.
        # The navmesh maps of 320 m and more take minutes on two cores and add nothing to a smoke
        # run, so they are left out.
        args=(--benchmark_min_time=0.001 --benchmark_repetitions=1
              '--benchmark_filter=-/(320|640|2000)(/|$)' "${args[@]:1}")
    fi
    local status=0
    while IFS= read -r bench; do
        [ -n "$bench" ] || continue
        echo "== $(basename "$bench")"
        "$bench" "${args[@]}" || { echo "$(basename "$bench") failed" >&2; status=1; }
    done < "$dir/benchmarks.txt"
    return $status
}

mode=${1:-run}
[ $# -gt 0 ] && shift
install_missing "${PACKAGES[@]}"
case "$mode" in
    deps)
        ;;
    run)
        build dev umbrix
        exec ./build-dev/bin/umbrix "$@"
        ;;
    test)
        build dev
        run_tests dev
        ;;
    sanitize)
        build asan
        run_tests asan
        ;;
    release)
        build release-clang
        run_tests release-clang
        ;;
    bench)
        build dev
        run_benchmarks build-dev "$@"
        ;;
    fuzz)
        seconds=${1:-60}
        # The targets Fuzz/CMakeLists.txt makes, one a line (written when the build is configured).
        cmake --preset asan >&2
        mapfile -t targets < build-asan/fuzzers.txt
        build asan "${targets[@]}"
        # New inputs go to build-asan/Corpus/<target> (the seeds in Fuzz/Corpus stay as they are);
        # a crashing input is written to build-asan/Crashes/ and fails the run. The targets run
        # side by side, as many as the build's jobs, each into its log, printed in order after.
        mkdir -p build-asan/Crashes build-asan/FuzzLogs
        pids=()
        for target in "${targets[@]}"; do
            while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
            mkdir -p "build-asan/Corpus/$target"
            # No leak check: the targets keep process-wide state on purpose (the name table, one Lua
            # state), which the next input reuses.
            ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                "./build-asan/bin/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
                -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="build-asan/Crashes/$target-" \
                "build-asan/Corpus/$target" "Fuzz/Corpus/$target" > "build-asan/FuzzLogs/$target.log" 2>&1 &
            pids+=($!)
        done
        failed=0
        for i in "${!targets[@]}"; do
            status=0
            wait "${pids[$i]}" || status=$?
            echo "== ${targets[$i]}: ${seconds} s, status $status"
            cat "build-asan/FuzzLogs/${targets[$i]}.log"
            [ "$status" -eq 0 ] || failed=1
        done
        exit "$failed"
        ;;
    *)
        echo "usage: $0 deps | run [umbrix arguments] | test | sanitize | release | bench [--smoke] [ARGS] | fuzz [SECONDS]" >&2
        exit 2
        ;;
esac
