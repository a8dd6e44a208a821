# Plays the default level twice, each in its own fresh config folder, and requires
# byte-identical traces. The runs share a navmesh cache: the first builds the navmeshes, the
# second loads them, and that must not change a thing.
#   cmake -DUMBRIX=<umbrix> -DWORK=<folder> -DSECONDS=<s> -P TraceDeterminism.cmake
file(REMOVE_RECURSE ${WORK})
set(ENV{XDG_CACHE_HOME} ${WORK}/cache)
foreach(run 1 2)
    file(MAKE_DIRECTORY ${WORK}/config${run})
    execute_process(COMMAND ${UMBRIX} play --seconds ${SECONDS} --quiet --config-dir ${WORK}/config${run}
                            --trace ${WORK}/trace${run}.csv
                    RESULT_VARIABLE status ERROR_VARIABLE stderr OUTPUT_QUIET)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "run ${run}: exit status ${status}\n${stderr}")
    endif()
endforeach()
file(SIZE ${WORK}/trace1.csv size)
if(size LESS 100000)
    message(FATAL_ERROR "the trace is suspiciously short (${size} bytes)")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/trace1.csv ${WORK}/trace2.csv
                RESULT_VARIABLE different)
if(different)
    message(FATAL_ERROR "two runs of the default level gave different traces: ${WORK}/trace1.csv, ${WORK}/trace2.csv")
endif()
