# Runs `umbrix test` on the files of Files/ and checks its output, exit status and JUnit file.
#   cmake -DUMBRIX=<umbrix> -DFILES=<folder> -DENDING=<folder> -DSKIPPING=<folder> -DPYTHON=<python3>
#         -DCHECK_JUNIT=<CheckJUnit.py> -DSESSION=<a recorded session> -DWORK=<folder> -P CheckTestCommand.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Reads a JUnit file with a standard XML parser (CheckJUnit.py), when Python is there.
function(check_junit file what)
    if(NOT PYTHON)
        return()
    endif()
    execute_process(COMMAND ${PYTHON} ${CHECK_JUNIT} ${file} ${what}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${file} as an XML parser reads it:\n${out}${err}")
    endif()
endfunction()

function(expect_match what text regex)
    if(NOT text MATCHES "${regex}")
        message(FATAL_ERROR "${what} does not match '${regex}':\n${text}")
    endif()
endfunction()

# The passing file alone: status 0.
execute_process(COMMAND ${UMBRIX} test ${FILES}/passing_test.lua RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "umbrix test on a passing file: status ${status}\n${out}")
endif()
expect_match("passing output" "${out}" "PASS  [^\n]*passing_test\\.lua: expect and expect_near hold\n")
expect_match("passing output" "${out}" "\n2 passed, 0 failed\n$")

# The folder, two files at once: status 1, the files in path order, every failure located.
execute_process(COMMAND ${UMBRIX} test ${FILES} -j 2 --junit ${WORK}/results.xml
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1)
    message(FATAL_ERROR "umbrix test on failing files: status ${status}, expected 1\n${out}${err}")
endif()
expect_match("output" "${out}" "FAIL  [^\n]*erroring_test\\.lua\n .*erroring_test\\.lua:4: attempt to index a nil value")
expect_match("output" "${out}" "PASS  [^\n]*failing_test\\.lua: a holding case\nFAIL  [^\n]*failing_test\\.lua: failed checks\n")
expect_match("output" "${out}" "failing_test\\.lua:7: one is two\n")
expect_match("output" "${out}" "failing_test\\.lua:8: close enough: expected 1\\.5 to be within 0\\.25 of 2 \\(off by 0\\.5\\)\n")
expect_match("output" "${out}" "failing_test\\.lua:9: expectation failed\n")
expect_match("output" "${out}" "FAIL  [^\n]*failing_test\\.lua: a raised error\n *[^\n]*failing_test\\.lua:13: gave up here")
expect_match("output" "${out}" "erroring.*failing.*passing")
expect_match("output" "${out}" "\n3 passed, 3 failed\n$")

file(READ ${WORK}/results.xml xml)
expect_match("JUnit" "${xml}" "^<\\?xml version=\"1\\.0\" encoding=\"UTF-8\"\\?>\n<testsuites name=\"umbrix test\" tests=\"6\" failures=\"1\" errors=\"2\" skipped=\"0\">")
expect_match("JUnit" "${xml}" "<testsuite name=\"[^\"]*Files\\.failing_test\" tests=\"3\" failures=\"1\" errors=\"1\" skipped=\"0\" time=\"[0-9.]+\" timestamp=\"20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-9:]+\" file=\"[^\"]*failing_test\\.lua\"")
expect_match("JUnit" "${xml}" "<testcase classname=\"[^\"]*Files\\.failing_test\" name=\"a holding case\" file=\"[^\"]*failing_test\\.lua\" line=\"2\" time=\"[0-9.]+\"/>")
expect_match("JUnit" "${xml}" "name=\"failed checks\" file=\"[^\"]*\" line=\"6\" time=\"[0-9.]+\">\n      <failure type=\"expectation\" message=\"[^\"]*failing_test\\.lua:7: one is two\">[^<]*failing_test\\.lua:8: close enough")
expect_match("JUnit" "${xml}" "name=\"a raised error\" file=\"[^\"]*\" line=\"12\" time=\"[0-9.]+\">\n      <error type=\"error\" message=\"[^\"]*failing_test\\.lua:13: gave up here\">")
expect_match("JUnit" "${xml}" "<testcase classname=\"[^\"]*Files\\.erroring_test\" name=\"[^\"]*erroring_test\\.lua\" file=\"[^\"]*\" time=\"[0-9.]+\">\n      <error type=\"load\" message=\"[^\"]*erroring_test\\.lua:4: attempt to index a nil value")
expect_match("JUnit" "${xml}" "name=\"each case gets a fresh world\" file=\"[^\"]*\" line=\"[0-9]+\" time=\"[0-9.]+\"/>")
expect_match("JUnit" "${xml}" "<system-out>printed &lt;&amp;&gt; \\?\n</system-out>")

# Usage errors: status 2.
execute_process(COMMAND ${UMBRIX} test ${WORK}/NoSuchFolder RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 2)
    message(FATAL_ERROR "umbrix test on a missing path: status ${status}, expected 2\n${err}")
endif()
expect_match("missing path" "${err}" "umbrix: test: '[^']*NoSuchFolder': no such file or folder")
file(MAKE_DIRECTORY ${WORK}/Empty)
execute_process(COMMAND ${UMBRIX} test ${WORK}/Empty RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 2)
    message(FATAL_ERROR "umbrix test on a folder without tests: status ${status}, expected 2\n${err}")
endif()

# Processes that end early: os.exit, and one stopped by --timeout.
execute_process(COMMAND ${UMBRIX} test ${ENDING} --timeout 1 -j 2 --junit ${WORK}/ending.xml
    RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 1)
    message(FATAL_ERROR "umbrix test on files that end early: status ${status}, expected 1\n${out}")
endif()
# The case that was running is the one that fails, named, with the limit.
expect_match("early end" "${out}" "PASS  [^\n]*exiting_test\\.lua: before the exit\nFAIL  [^\n]*exiting_test\\.lua: exits\n *the test process ended with status 3 before its cases finished")
expect_match("timeout" "${out}" "FAIL  [^\n]*looping_test\\.lua: loops\n *timed out after 1 s \\(--timeout 1\\): the test process was stopped")
expect_match("early end" "${out}" "\n1 passed, 2 failed\n$")
file(READ ${WORK}/ending.xml xml)
expect_match("JUnit" "${xml}" "tests=\"3\" failures=\"0\" errors=\"2\"")
check_junit(${WORK}/ending.xml timeout)

# Skipped cases: their own verdict and count; JUnit's <skipped>, read by a standard XML parser.
execute_process(COMMAND ${UMBRIX} test ${SKIPPING} --junit ${WORK}/skipping.xml
    RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 1)
    message(FATAL_ERROR "umbrix test with skipped cases: status ${status}, expected 1\n${out}")
endif()
expect_match("skip" "${out}" "PASS  [^\n]*: runs\nSKIP  [^\n]*: skipped on this machine \\(needs a sound card\\)\nFAIL  [^\n]*: failed before the skip\n")
expect_match("skip" "${out}" "\n1 passed, 1 failed, 1 skipped\n$")
check_junit(${WORK}/skipping.xml skipped)

# Selecting cases: --filter (globs, ':' between them, '-' before those left out) and --list.
execute_process(COMMAND ${UMBRIX} test ${FILES}/failing_test.lua --filter "*holding*:*raised*-*raised*"
    RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "umbrix test --filter: status ${status}\n${out}")
endif()
expect_match("filter" "${out}" "^PASS  [^\n]*failing_test\\.lua: a holding case\n1 passed, 0 failed\n$")
execute_process(COMMAND ${UMBRIX} test ${FILES}/failing_test.lua --filter "*failing_test.failed*" --list
    RESULT_VARIABLE status OUTPUT_VARIABLE out)
expect_match("list" "${out}" "^[^\n]*Files\\.failing_test\\.failed checks\n$")
execute_process(COMMAND ${UMBRIX} test ${FILES}/failing_test.lua --filter nothing-like-it
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_match("empty filter" "${err}" "no case matches --filter nothing-like-it")

# Shards of a suite of 10 files of 3 cases: every case in exactly one shard, by --shard and by
# GoogleTest's variables alike.
file(MAKE_DIRECTORY ${WORK}/Suite)
foreach(file RANGE 1 10)
    file(WRITE ${WORK}/Suite/file${file}_test.lua
        "test('a', function() end)\ntest('b', function() end)\ntest('c', function() end)\n")
endforeach()
execute_process(COMMAND ${UMBRIX} test ${WORK}/Suite --list OUTPUT_VARIABLE all)
string(REGEX MATCHALL "[^\n]+" all "${all}")
list(LENGTH all count)
if(NOT count EQUAL 30)
    message(FATAL_ERROR "the suite lists ${count} cases, expected 30")
endif()
set(seen)
foreach(shard RANGE 0 2)
    execute_process(COMMAND ${UMBRIX} test ${WORK}/Suite --list --shard ${shard}/3 OUTPUT_VARIABLE listed)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env GTEST_SHARD_INDEX=${shard} GTEST_TOTAL_SHARDS=3
                            ${UMBRIX} test ${WORK}/Suite --list OUTPUT_VARIABLE by_env)
    if(NOT listed STREQUAL by_env)
        message(FATAL_ERROR "shard ${shard}: --shard and the GTEST variables differ:\n${listed}\n${by_env}")
    endif()
    string(REGEX MATCHALL "[^\n]+" listed "${listed}")
    foreach(case IN LISTS listed)
        if(case IN_LIST seen)
            message(FATAL_ERROR "the case '${case}' is in two shards")
        endif()
        list(APPEND seen ${case})
    endforeach()
endforeach()
list(LENGTH seen count)
if(NOT count EQUAL 30)
    message(FATAL_ERROR "the shards hold ${count} cases, expected 30")
endif()
execute_process(COMMAND ${UMBRIX} test ${WORK}/Suite --shard 3/3 RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 2)
    message(FATAL_ERROR "a shard out of range: status ${status}, expected 2\n${err}")
endif()

# Recorded sessions are cases: a folder's *_test.input replays headless; beside it, NAME.csv is the
# trace the replay must give, byte for byte.
file(MAKE_DIRECTORY ${WORK}/Sessions)
file(COPY_FILE ${SESSION} ${WORK}/Sessions/walk_test.input)
execute_process(COMMAND ${UMBRIX} play --input ${WORK}/Sessions/walk_test.input -q --trace ${WORK}/Sessions/walk_test.csv
    RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the session does not replay: status ${status}")
endif()
execute_process(COMMAND ${UMBRIX} test ${WORK}/Sessions RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "umbrix test on a recorded session: status ${status}\n${out}")
endif()
expect_match("session" "${out}" "^PASS  [^\n]*walk_test\\.input: replay\n1 passed, 0 failed\n$")
file(READ ${WORK}/Sessions/walk_test.csv trace)
string(REPLACE "\n1," "\n1,9" trace "${trace}")
file(WRITE ${WORK}/Sessions/walk_test.csv "${trace}")
file(WRITE ${WORK}/Sessions/broken_test.input "umbrix-input 1\nnot a record\n")
execute_process(COMMAND ${UMBRIX} test ${WORK}/Sessions RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 1)
    message(FATAL_ERROR "umbrix test on changed sessions: status ${status}, expected 1\n${out}")
endif()
expect_match("broken session" "${out}" "FAIL  [^\n]*broken_test\\.input: replay\n *the replay ended with status 1")
expect_match("changed trace" "${out}" "FAIL  [^\n]*walk_test\\.input: replay\n *[^\n]*the replay's trace differs from [^\n]*walk_test\\.csv at line 2\n")
