# Runs `umbrix script` and checks its exit status and standard error.
#   cmake -DUMBRIX=<umbrix> -DSCRIPT=<file.lua> -DEXPECT_STATUS=<n> [-DEXPECT_STDERR=<regex>]
#         [-DINTERRUPT_AFTER=<seconds>] -P RunScript.cmake
set(command ${UMBRIX} script ${SCRIPT})
if(INTERRUPT_AFTER)
    # Ctrl-C after a while: SIGINT, and the script's own exit status.
    set(command timeout --preserve-status -s INT ${INTERRUPT_AFTER} ${command})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status ERROR_VARIABLE stderr OUTPUT_QUIET)
if(NOT "${status}" STREQUAL "${EXPECT_STATUS}")
    message(FATAL_ERROR "umbrix script ${SCRIPT}: exit status ${status}, expected ${EXPECT_STATUS}\n${stderr}")
endif()
if(DEFINED EXPECT_STDERR AND NOT stderr MATCHES "${EXPECT_STDERR}")
    message(FATAL_ERROR "umbrix script ${SCRIPT}: standard error does not match '${EXPECT_STDERR}':\n${stderr}")
endif()
