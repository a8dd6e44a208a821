# Runs umbrix once and checks how it ended: exit status, standard output, standard error.
#   cmake -DUMBRIX=<umbrix> -DWORK=<folder> [-DARGS=<a;b>] [-DEMPTY_LAST_ARG=ON]
#         [-DCONTENT_ENV=<dir>] [-DRELOCATE=ON] [-DSTDIN=<file>] -DEXPECT_STATUS=<n> [-DEXPECT_STDOUT=<regex>] [-DEXPECT_STDERR=<regex>]
#         -P RunCommand.cmake
# The command runs in WORK (emptied first) with its config folder in WORK/config; "%WORK%" in
# ARGS and the expectations stands for WORK. With RELOCATE the program is first linked to
# WORK/bin/umbrix, where no content folder is beside it. CONTENT_ENV sets UMBRIX_CONTENT_DIR.
# EMPTY_LAST_ARG adds an empty argument after ARGS (a list cannot hold one). STDIN is the file
# standard input reads (default: none, an empty input).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config)
if(RELOCATE)
    file(MAKE_DIRECTORY ${WORK}/bin)
    file(CREATE_LINK ${UMBRIX} ${WORK}/bin/umbrix COPY_ON_ERROR)
    set(UMBRIX ${WORK}/bin/umbrix)
endif()
# In the expectations WORK is matched literally, whatever characters its path holds.
string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" work_pattern "${WORK}")
string(REPLACE "%WORK%" "${WORK}" ARGS "${ARGS}")
foreach(var EXPECT_STDOUT EXPECT_STDERR)
    string(REPLACE "%WORK%" "${work_pattern}" ${var} "${${var}}")
endforeach()
set(env ${CMAKE_COMMAND} -E env --unset=UMBRIX_CONTENT_DIR XDG_CONFIG_HOME=${WORK}/config)
if(DEFINED CONTENT_ENV)
    list(APPEND env UMBRIX_CONTENT_DIR=${CONTENT_ENV})
endif()
if(NOT DEFINED STDIN)
    set(STDIN /dev/null)
endif()
if(EMPTY_LAST_ARG)
    execute_process(COMMAND ${env} ${UMBRIX} ${ARGS} "" WORKING_DIRECTORY ${WORK} INPUT_FILE ${STDIN}
                    RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
else()
    execute_process(COMMAND ${env} ${UMBRIX} ${ARGS} WORKING_DIRECTORY ${WORK} INPUT_FILE ${STDIN}
                    RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
endif()
if(NOT "${status}" STREQUAL "${EXPECT_STATUS}")
    message(FATAL_ERROR "umbrix ${ARGS}: exit status ${status}, expected ${EXPECT_STATUS}\n${stdout}\n${stderr}")
endif()
if(DEFINED EXPECT_STDOUT AND NOT stdout MATCHES "${EXPECT_STDOUT}")
    message(FATAL_ERROR "umbrix ${ARGS}: standard output does not match '${EXPECT_STDOUT}':\n${stdout}")
endif()
if(DEFINED EXPECT_STDERR AND NOT stderr MATCHES "${EXPECT_STDERR}")
    message(FATAL_ERROR "umbrix ${ARGS}: standard error does not match '${EXPECT_STDERR}':\n${stderr}")
endif()
