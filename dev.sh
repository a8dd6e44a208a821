#!/usr/bin/env bash
# Set-up and build entry point of the project (see README.md).
#
#   ./dev.sh run [umbrix arguments]   install what is missing, build, run umbrix (default job)
#   ./dev.sh test                     install what is missing, build, run every test
#   ./dev.sh sanitize                 the tests again, built with AddressSanitizer and UBSan
#
# Works as root or through sudo on Debian 12. Packages are installed only when missing, without
# recommended extras.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ ninja-build pkg-config ccache googletest libgtest-dev libgmock-dev libbenchmark-dev
          libicu-dev liblua5.4-dev nlohmann-json3-dev libcli11-dev librecast-dev libbullet-dev python3
          libxxhash-dev)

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
    *)
        echo "usage: $0 run [umbrix arguments] | test | sanitize" >&2
        exit 2
        ;;
esac
