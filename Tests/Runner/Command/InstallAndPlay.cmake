# Installs umbrix and its content to a temporary prefix, moves the prefix elsewhere, and plays the
# default level with the moved copy from an unrelated folder: the shipped defaults (key bindings
# included) must come from the installed tree, found beside the program, and nothing from the
# source or build tree may be used.
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree> -DWORK=<folder> -P InstallAndPlay.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere/config)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/prefix --component Runtime
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${out}")
endif()
file(RENAME ${WORK}/prefix ${WORK}/moved)
set(umbrix ${WORK}/moved/bin/umbrix)
set(content ${WORK}/moved/share/umbrix/Content)
foreach(file Config/DefaultInput.ini Config/DefaultEngine.ini Levels/Default.json Scripts/WorldTour.lua)
    if(IS_SYMLINK ${content}/${file} OR NOT EXISTS ${content}/${file})
        message(FATAL_ERROR "the installed content lacks a copy of ${file}")
    endif()
endforeach()

function(literal_pattern text out)
    string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" pattern "${text}")
    set(${out} "${pattern}" PARENT_SCOPE)
endfunction()
literal_pattern("${BUILD_DIR}" build_pattern)
literal_pattern("${SOURCE_DIR}" source_pattern)
literal_pattern("${content}" content_pattern)

# No shared library of the build tree is loaded.
execute_process(COMMAND ldd ${umbrix} OUTPUT_VARIABLE libraries)
if(libraries MATCHES "${build_pattern}|${source_pattern}|not found")
    message(FATAL_ERROR "the installed umbrix loads libraries from the build:\n${libraries}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=UMBRIX_CONTENT_DIR XDG_CONFIG_HOME=${WORK}/elsewhere/config
                        ${umbrix} --seconds 40
                WORKING_DIRECTORY ${WORK}/elsewhere
                RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed umbrix ended with ${status}:\n${stderr}")
endif()
# The content folder in use is the installed one; the key bindings work (the player runs,
# crouches and leans on bound keys) and are saved.
foreach(expected "config +content folder +${content_pattern}\n" "Player +starts running" "Player +crouches"
                 "Player +leans" "config +saved +Input\\.ini")
    if(NOT stdout MATCHES "${expected}")
        message(FATAL_ERROR "the installed umbrix's timeline lacks '${expected}':\n${stdout}")
    endif()
endforeach()
