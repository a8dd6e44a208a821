# The default job plays the embedded default level, whose script rebinds Jump and saves video
# and audio settings: headless, without --config-dir, it must leave the user's config folder as
# it was, byte for byte, and leave no scratch folder behind. Then the README's world tour, which
# reads the user's bindings, still finds SpaceBar bound to Jump.
#   cmake -DUMBRIX=<umbrix> -DSOURCE_DIR=<source tree> -DWORK=<folder> -P DefaultPlayConfig.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tmp)
# Two users: one with no config folder yet, one with files of their own.
set(fresh ${WORK}/fresh)
set(settled ${WORK}/settled)
file(MAKE_DIRECTORY ${fresh} ${settled}/umbrix)
file(WRITE ${settled}/umbrix/Input.ini "; my own bindings\n[/Script/Engine.InputSettings]\nbAltEnterTogglesFullscreen=True\n")
file(WRITE ${settled}/umbrix/GameUserSettings.ini "[/Script/UmbrixGame.UmbrixGameUserSettings]\nFieldOfView=100.0\n")

function(folder_state folder out)
    set(state "")
    if(EXISTS ${folder})
        file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
        list(SORT files)
        foreach(file ${files})
            if(IS_DIRECTORY ${folder}/${file})
                string(APPEND state "${file}/\n")
            else()
                file(SHA256 ${folder}/${file} hash)
                string(APPEND state "${file} ${hash}\n")
            endif()
        endforeach()
    else()
        set(state "(no folder)")
    endif()
    set(${out} "${state}" PARENT_SCOPE)
endfunction()

foreach(home ${fresh} ${settled})
    folder_state(${home} before)
    foreach(run 1 2)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${home} TMPDIR=${WORK}/tmp
                                XDG_CACHE_HOME=${WORK}/cache ${UMBRIX}
                        WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "umbrix (run ${run}): exit status ${status}\n${stderr}")
        endif()
        # The play did save (into its scratch folder), and said where.
        foreach(expected "config +config folder +${WORK}/tmp/umbrix-scratch-config\\.[A-Za-z0-9]+\n"
                         "config +saved +Input\\.ini" "config +saved +GameUserSettings\\.ini")
            if(NOT stdout MATCHES "${expected}")
                message(FATAL_ERROR "umbrix (run ${run}): the timeline lacks '${expected}':\n${stdout}")
            endif()
        endforeach()
    endforeach()
    folder_state(${home} after)
    if(NOT before STREQUAL after)
        message(FATAL_ERROR "the default play changed the user's config folder ${home}:\nbefore:\n${before}\nafter:\n${after}")
    endif()
    file(GLOB left ${WORK}/tmp/*)
    if(left)
        message(FATAL_ERROR "the default play left its scratch folder behind: ${left}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${home} ${UMBRIX} script
                            ${SOURCE_DIR}/Content/Scripts/WorldTour.lua
                    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
    if(NOT status EQUAL 0 OR NOT stdout MATCHES "SpaceBar triggers Jump\n")
        message(FATAL_ERROR "WorldTour.lua after the default play (status ${status}):\n${stdout}\n${stderr}")
    endif()
endforeach()

# A play that names its folder keeps what it saved there.
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${fresh} TMPDIR=${WORK}/tmp XDG_CACHE_HOME=${WORK}/cache
                        ${UMBRIX} --quiet --config-dir ${WORK}/named
                RESULT_VARIABLE status ERROR_VARIABLE stderr)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/named/Input.ini)
    message(FATAL_ERROR "umbrix --config-dir: status ${status}, no Input.ini kept in the named folder\n${stderr}")
endif()
