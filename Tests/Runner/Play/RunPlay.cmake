# Runs `umbrix play` in a fresh config folder and checks how it ended.
#   cmake -DUMBRIX=<umbrix> -DWORK=<folder> [-DLEVEL=<file.json>] [-DARGS=<a;b>]
#         -DEXPECT_STATUS=<n> [-DEXPECT_STDOUT=<regex>] [-DEXPECT_STDERR=<regex>]
#         [-DEXPECT_NO_CONFIG=ON] [-DINTERRUPT_AFTER=<seconds>] [-DCONFIG_IS_A_FILE=ON]
#         -P RunPlay.cmake
# The config folder is WORK/config, emptied first; with EXPECT_NO_CONFIG the run must leave it
# empty (a run that fails before it saves touches no config file). With CONFIG_IS_A_FILE it is
# a regular file, so that every save fails. The navmesh cache is WORK/cache (XDG_CACHE_HOME),
# so every run builds its navmeshes afresh.
file(REMOVE_RECURSE ${WORK})
if(CONFIG_IS_A_FILE)
    file(WRITE ${WORK}/config "")
else()
    file(MAKE_DIRECTORY ${WORK}/config)
endif()
set(ENV{XDG_CACHE_HOME} ${WORK}/cache)
set(command ${UMBRIX} play ${LEVEL} --config-dir ${WORK}/config ${ARGS})
if(INTERRUPT_AFTER)
    set(command timeout --preserve-status -s INT ${INTERRUPT_AFTER} ${command})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
if(NOT "${status}" STREQUAL "${EXPECT_STATUS}")
    message(FATAL_ERROR "umbrix play ${LEVEL}: exit status ${status}, expected ${EXPECT_STATUS}\n${stderr}")
endif()
if(DEFINED EXPECT_STDOUT AND NOT stdout MATCHES "${EXPECT_STDOUT}")
    message(FATAL_ERROR "umbrix play ${LEVEL}: standard output does not match '${EXPECT_STDOUT}':\n${stdout}")
endif()
if(DEFINED EXPECT_STDERR AND NOT stderr MATCHES "${EXPECT_STDERR}")
    message(FATAL_ERROR "umbrix play ${LEVEL}: standard error does not match '${EXPECT_STDERR}':\n${stderr}")
endif()
if(EXPECT_NO_CONFIG)
    file(GLOB written ${WORK}/config/*)
    if(written)
        message(FATAL_ERROR "umbrix play ${LEVEL}: a failed run wrote config files: ${written}")
    endif()
endif()
