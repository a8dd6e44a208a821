# `umbrix play` and the navmesh cache (XDG_CACHE_HOME=WORK/cache): the first play stores the
# level's navmesh, a truncated cache file is reported in the timeline and rebuilt, the play after
# that loads it again quietly, and --no-nav-cache stores nothing.
#   cmake -DUMBRIX=<umbrix> -DWORK=<folder> -P NavMeshCache.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config)
set(ENV{XDG_CACHE_HOME} ${WORK}/cache)

function(play out)
    execute_process(COMMAND ${UMBRIX} play --seconds 0.5 --config-dir ${WORK}/config ${ARGN}
                    RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "umbrix play ${ARGN}: exit status ${status}\n${stderr}")
    endif()
    set(${out} "${stdout}" PARENT_SCOPE)
endfunction()

play(first)
if(first MATCHES "navmesh rebuilt")
    message(FATAL_ERROR "the first play found a cache file to refuse:\n${first}")
endif()
file(GLOB files ${WORK}/cache/umbrix/navmesh-*.bin)
list(LENGTH files count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one navmesh cache file, found ${count}: ${files}")
endif()

file(WRITE ${files} "UMBX")
play(second)
if(NOT second MATCHES "Default +navmesh rebuilt +navmesh cache: [^\n]*navmesh-[0-9a-f]+\\.bin is truncated")
    message(FATAL_ERROR "a truncated cache file is not reported as a rebuild:\n${second}")
endif()
play(third)
if(third MATCHES "navmesh rebuilt")
    message(FATAL_ERROR "the rebuilt cache file was refused again:\n${third}")
endif()

file(REMOVE_RECURSE ${WORK}/cache)
play(uncached --no-nav-cache)
file(GLOB files ${WORK}/cache/umbrix/*)
if(files)
    message(FATAL_ERROR "--no-nav-cache stored files: ${files}")
endif()
