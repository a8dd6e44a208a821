# Runs `umbrix test` on the files of Files/ and checks its output, exit status and JUnit file.
#   cmake -DUMBRIX=<umbrix> -DFILES=<folder> -DENDING=<folder> -DWORK=<folder> -P CheckTestCommand.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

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
expect_match("JUnit" "${xml}" "^<\\?xml version=\"1\\.0\" encoding=\"UTF-8\"\\?>\n<testsuites name=\"umbrix test\" tests=\"6\" failures=\"1\" errors=\"2\">")
expect_match("JUnit" "${xml}" "<testsuite name=\"[^\"]*failing_test\\.lua\" tests=\"3\" failures=\"1\" errors=\"1\"")
expect_match("JUnit" "${xml}" "<testcase classname=\"[^\"]*failing_test\\.lua\" name=\"a holding case\" time=\"[0-9.]+\"/>")
expect_match("JUnit" "${xml}" "name=\"failed checks\" time=\"[0-9.]+\">\n      <failure message=\"[^\"]*failing_test\\.lua:7: one is two\">[^<]*failing_test\\.lua:8: close enough")
expect_match("JUnit" "${xml}" "name=\"a raised error\" time=\"[0-9.]+\">\n      <error message=\"[^\"]*failing_test\\.lua:13: gave up here\">")
expect_match("JUnit" "${xml}" "<testcase classname=\"[^\"]*erroring_test\\.lua\" name=\"[^\"]*erroring_test\\.lua\" time=\"[0-9.]+\">\n      <error message=\"[^\"]*erroring_test\\.lua:4: attempt to index a nil value")
expect_match("JUnit" "${xml}" "name=\"each case gets a fresh world\" time=\"[0-9.]+\"/>")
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
expect_match("early end" "${out}" "PASS  [^\n]*exiting_test\\.lua: before the exit\nFAIL  [^\n]*exiting_test\\.lua\n *the test process ended with status 3 before its cases finished")
expect_match("timeout" "${out}" "FAIL  [^\n]*looping_test\\.lua\n *timed out: the test process was stopped")
expect_match("early end" "${out}" "\n1 passed, 2 failed\n$")
file(READ ${WORK}/ending.xml xml)
expect_match("JUnit" "${xml}" "tests=\"3\" failures=\"0\" errors=\"2\"")
