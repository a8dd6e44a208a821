# The files a level names stay inside its folder, and only regular files are read, for the
# cases a source tree cannot hold: a symbolic link that points out, an absolute path, a FIFO.
#   cmake -DUMBRIX=<umbrix> -DWORK=<folder> -P ConfinedFiles.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config ${WORK}/level ${WORK}/outside)
set(floor "\"boxes\": [{\"center\": [0, 0, -50], \"extent\": [1000, 1000, 50]}]")
file(WRITE ${WORK}/outside/Secret.lua "error('read from outside the level folder')\n")
file(CREATE_LINK ${WORK}/outside/Secret.lua ${WORK}/level/Link.lua SYMBOLIC)
file(WRITE ${WORK}/level/SymlinkOut.json "{\"script\": \"Link.lua\", ${floor}}\n")
file(WRITE ${WORK}/level/Absolute.json "{\"script\": \"${WORK}/outside/Secret.lua\", ${floor}}\n")
execute_process(COMMAND mkfifo ${WORK}/level/Fifo.json ${WORK}/level/Fifo.lua RESULT_VARIABLE made)
if(NOT made EQUAL 0)
    message(FATAL_ERROR "mkfifo failed")
endif()
file(WRITE ${WORK}/level/FifoScript.json "{\"script\": \"Fifo.lua\", ${floor}}\n")

# level | expected standard error
set(cases
    "SymlinkOut.json|'Link\\.lua' is outside the level's folder .* \\(it resolves to .*outside/Secret\\.lua\\); not read"
    "Absolute.json|/script: '.*Secret\\.lua' must be a path relative to the level file"
    "Fifo.json|Fifo\\.json: not a regular file"
    "FifoScript.json|FifoScript\\.json: /script: .*Fifo\\.lua' is not a regular file"
)
foreach(entry IN LISTS cases)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} level)
    math(EXPR rest "${bar} + 1")
    string(SUBSTRING "${entry}" ${rest} -1 expected)
    # A FIFO must never block: the run ends well before the timeout.
    execute_process(COMMAND timeout 20 ${UMBRIX} play ${WORK}/level/${level} --config-dir ${WORK}/config
                    RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
    if(NOT status EQUAL 1)
        message(FATAL_ERROR "umbrix play ${level}: exit status ${status}, expected 1\n${stderr}")
    endif()
    if(NOT stderr MATCHES "${expected}")
        message(FATAL_ERROR "umbrix play ${level}: standard error does not match '${expected}':\n${stderr}")
    endif()
    if(stderr MATCHES "read from outside")
        message(FATAL_ERROR "umbrix play ${level}: ran the script from outside the level folder")
    endif()
endforeach()
