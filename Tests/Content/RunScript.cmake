# Runs `umbrix script` and checks its exit status and standard error.
#   cmake -DUMBRIX=<umbrix> -DSCRIPT=<file.lua> [-DSCRIPT_ARGS=<a;b>] -DEXPECT_STATUS=<n>
#         [-DEXPECT_STDERR=<regex>] [-DINTERRUPT_AFTER=<seconds>] [-DCONFIG_HOME=<folder>]
#         -P RunScript.cmake
# CONFIG_HOME becomes XDG_CONFIG_HOME (the script's config folder is CONFIG_HOME/umbrix), emptied
# first; the navmesh cache goes to CONFIG_HOME/cache (XDG_CACHE_HOME).
set(command ${UMBRIX} script ${SCRIPT} ${SCRIPT_ARGS})
if(INTERRUPT_AFTER)
    # Ctrl-C after a while: SIGINT, and the script's own exit status.
    set(command timeout --preserve-status -s INT ${INTERRUPT_AFTER} ${command})
endif()
if(CONFIG_HOME)
    file(REMOVE_RECURSE ${CONFIG_HOME})
    file(MAKE_DIRECTORY ${CONFIG_HOME})
    set(ENV{XDG_CONFIG_HOME} ${CONFIG_HOME})
    set(ENV{XDG_CACHE_HOME} ${CONFIG_HOME}/cache)
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status ERROR_VARIABLE stderr OUTPUT_VARIABLE stdout)
if(NOT "${status}" STREQUAL "${EXPECT_STATUS}")
    message(FATAL_ERROR "umbrix script ${SCRIPT}: exit status ${status}, expected ${EXPECT_STATUS}\n${stdout}${stderr}")
endif()
if(DEFINED EXPECT_STDERR AND NOT stderr MATCHES "${EXPECT_STDERR}")
    message(FATAL_ERROR "umbrix script ${SCRIPT}: standard error does not match '${EXPECT_STDERR}':\n${stderr}")
endif()
