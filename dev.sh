#!/usr/bin/env bash
# Set-up and build entry point of the project (see README.md).
#
#   ./dev.sh run [umbrix arguments]   install what is missing, build, run umbrix (default job)
#   ./dev.sh test                     install what is missing, build, run every test
#   ./dev.sh sanitize                 the tests again, built with AddressSanitizer and UBSan
#   ./dev.sh fuzz [SECONDS]           build the fuzz targets (Clang, ASan, UBSan) and run each for
#                                     SECONDS (default 60) on its corpus; fails on the first crash
#
# Works as root or through sudo on Debian 12. Packages are installed only when missing, without
# recommended extras.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ ninja-build pkg-config ccache googletest libgtest-dev libgmock-dev libbenchmark-dev
          libicu-dev liblua5.4-dev nlohmann-json3-dev libcli11-dev librecast-dev libbullet-dev python3
          clang-14 libclang-rt-14-dev libxxhash-dev)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

mode=${1:-run}
[ $# -gt 0 ] && shift
install_missing
case "$mode" in
    run)
        configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
        exec ./build/Source/Runner/umbrix "$@"
        ;;
    test)
        configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
        ctest --test-dir build --output-on-failure -j "$(nproc)"
        ;;
    sanitize)
        configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DUMBRIX_SANITIZE=ON -DUMBRIX_BUILD_BENCH=OFF
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
        ;;
    fuzz)
        seconds=${1:-60}
        CXX=clang++-14 configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUMBRIX_BUILD_FUZZ=ON \
            -DUMBRIX_SANITIZE=ON -DUMBRIX_BUILD_TESTS=OFF -DUMBRIX_BUILD_BENCH=OFF
        # New inputs go to build-fuzz/Corpus/<target> (the seeds in Fuzz/Corpus stay as they are);
        # a crashing input is written to build-fuzz/Crashes/ and stops the run.
        for target in FuzzIniFile FuzzPropertyText FuzzLevelFile FuzzKeyName FuzzScriptValue; do
            mkdir -p "build-fuzz/Corpus/$target" build-fuzz/Crashes
            echo "== $target: ${seconds} s"
            # No leak check: the targets keep process-wide state on purpose (the name table, one Lua
            # state), which the next input reuses.
            ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                "./build-fuzz/Fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
                -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="build-fuzz/Crashes/$target-" \
                "build-fuzz/Corpus/$target" "Fuzz/Corpus/$target"
        done
        ;;
    *)
        echo "usage: $0 run [umbrix arguments] | test | sanitize | fuzz [SECONDS]" >&2
        exit 2
        ;;
esac
