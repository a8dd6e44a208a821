#!/usr/bin/env bash
# Runs one runaway script one way and checks how it was stopped.
#   Runaway.sh UMBRIX WORK SCRIPT.lua MODE STATUS REGEX
# MODE: script-budget (umbrix script --sandbox, a small budget), play-budget (the script as a
# level's script under umbrix play, a small budget), script-sigint, play-sigint (the same with
# the default budget, Ctrl-C after a moment), trusted-sigint (umbrix script without the sandbox),
# script-memory, play-memory (a memory budget of 32 MiB), play-objects (a world object limit of
# 1000), play-time (a time budget of 200 ms and no world object limit).
# The process must end with STATUS, standard error matching REGEX (grep -E), and after Ctrl-C
# within 1 s of the signal.
set -u
umbrix=$1 work=$2 script=$3 mode=$4 expect_status=$5 expect_stderr=$6
rm -rf "$work" && mkdir -p "$work/config" || exit 1
cp "$script" "$work/Level.lua"
cat > "$work/Level.json" <<JSON
{"script": "Level.lua", "boxes": [{"center": [0, 0, -50], "extent": [1000, 1000, 50]}]}
JSON
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
budget=(--script-budget 2000000)
memory=(--script-memory 32)
case $mode in
    script-budget) command=("$umbrix" script --sandbox "${budget[@]}" "$work/Level.lua") ;;
    play-budget) command=("$umbrix" play "$work/Level.json" --config-dir "$work/config" "${budget[@]}") ;;
    script-memory) command=("$umbrix" script --sandbox "${memory[@]}" "$work/Level.lua") ;;
    play-memory) command=("$umbrix" play "$work/Level.json" --config-dir "$work/config" "${memory[@]}") ;;
    play-objects) command=("$umbrix" play "$work/Level.json" --config-dir "$work/config" --max-objects 1000) ;;
    play-time) command=("$umbrix" play "$work/Level.json" --config-dir "$work/config" --script-time 200
                        --max-objects 0) ;;
    script-sigint) command=("$umbrix" script --sandbox "$work/Level.lua") ;;
    play-sigint) command=("$umbrix" play "$work/Level.json" --config-dir "$work/config") ;;
    trusted-sigint) command=("$umbrix" script "$work/Level.lua") ;;
    *) echo "unknown mode $mode" >&2; exit 1 ;;
esac
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
"${command[@]}" > "$work/stdout" 2> "$work/stderr" &
pid=$!
# A hang is cut off after 10 s (and fails below). The guard holds none of the test's output
# pipes, so the test ends as soon as the command has.
( exec > /dev/null 2>&1; sleep 10; kill -KILL $pid ) &
guard=$!
signalled=""
if [[ $mode == *-sigint ]]; then
    sleep 0.4
    signalled=$(now_ms)
    kill -INT $pid
fi
wait $pid
status=$?
ended=$(now_ms)
kill $guard 2> /dev/null
wait $guard 2> /dev/null
fail() {
    echo "$mode $(basename "$script"): $*" >&2
    echo "--- standard error:" >&2
    cat "$work/stderr" >&2
    exit 1
}
[ "$status" = "$expect_status" ] || fail "exit status $status, expected $expect_status"
grep -Eq -- "$expect_stderr" "$work/stderr" || fail "standard error does not match '$expect_stderr'"
if [ -n "$signalled" ] && [ $(( ended - signalled )) -gt 1000 ]; then
    fail "ended $(( ended - signalled )) ms after Ctrl-C (at most 1000)"
fi
exit 0
