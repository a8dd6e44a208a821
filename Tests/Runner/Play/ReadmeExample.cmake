# Plays the README's example level (the first json block of "Level files", with an empty
# Yard.lua beside it) and checks that its AI arrives.
#   cmake -DUMBRIX=<umbrix> -DREADME=<README.md> -DWORK=<folder> -P ReadmeExample.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config)
file(READ ${README} readme)
string(FIND "${readme}" "## Level files" section)
string(SUBSTRING "${readme}" ${section} -1 readme)
string(FIND "${readme}" "```json\n" start)
string(SUBSTRING "${readme}" ${start} -1 readme)
string(SUBSTRING "${readme}" 8 -1 readme)
string(FIND "${readme}" "```" end)
string(SUBSTRING "${readme}" 0 ${end} level)
file(WRITE ${WORK}/Yard.json "${level}")
file(WRITE ${WORK}/Yard.lua "return {}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CACHE_HOME=${WORK}/cache
                        ${UMBRIX} play ${WORK}/Yard.json --config-dir ${WORK}/config --seconds 15
                RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the README's example level: exit status ${status}\n${stderr}")
endif()
foreach(expected "Bot +task finished +1/1 [^\n]*: Succeeded, move arrived" "Bot +behavior tree finished +Succeeded")
    if(NOT stdout MATCHES "${expected}")
        message(FATAL_ERROR "the README's example level's timeline lacks '${expected}':\n${stdout}")
    endif()
endforeach()
