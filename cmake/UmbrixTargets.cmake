# Helpers that give every target of ours the same language level, warnings, sanitizers and way
# of linking. Every library of the project is made by umbrix_add_library; the rules below apply
# to whatever a CMakeLists adds to its SOURCES or DEPS lists.
#
# Libraries are static. Types register themselves from static initialisers in their own object
# files, which nothing else may reference, so every program links each of our libraries whole
# (see UmbrixWholeArchive.cmake): no library of ours for the dynamic loader to map at start-up.

include(UmbrixWholeArchive)
set_property(GLOBAL PROPERTY UMBRIX_WHOLE_ARCHIVE_ALL_STATIC ON)

# Libraries made under this folder make up Umbrix::Engine.
set(UMBRIX_ENGINE_SOURCE_DIR ${PROJECT_SOURCE_DIR}/Source/Engine)

set(UMBRIX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wdouble-promotion -Wformat=2
    -Wimplicit-fallthrough
    # Reflection takes member offsets with offsetof on single-inheritance classes.
    -Wno-invalid-offsetof)
if(UMBRIX_WARNINGS_AS_ERRORS)
    list(APPEND UMBRIX_WARNINGS -Werror)
endif()

# Known false positives of one compiler version, each kept to the builds where it fires.
# GCC 12 at -O3 (Release) reports overlapping copies inside libstdc++'s own std::string
# concatenation once it is inlined (GCC bug 105329). Every other build, GCC 12
# at -O2 included, keeps -Wrestrict for our code.
set(UMBRIX_GCC12_RELEASE
    "$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release>>")
list(APPEND UMBRIX_WARNINGS "$<${UMBRIX_GCC12_RELEASE}:-Wno-restrict>")

set(UMBRIX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)

# Modules of ours (umbrix_add_module) are built into lib/ of the build tree, as they are installed
# into lib/ beside bin/: the engine finds them from the program's own folder.
set(UMBRIX_MODULE_DIR ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})

function(umbrix_configure_target target)
    target_compile_options(${target} PRIVATE ${UMBRIX_WARNINGS})
    if(UMBRIX_SANITIZE)
        target_compile_options(${target} PRIVATE ${UMBRIX_SANITIZER_FLAGS})
        target_link_options(${target} PRIVATE ${UMBRIX_SANITIZER_FLAGS})
    endif()
endfunction()

# umbrix_add_library(<name> ALIAS <ns::name> [OUTSIDE_ENGINE] SOURCES ... [PUBLIC_DEPS ...]
#                    [PRIVATE_DEPS ...])
# Source/ is the include root of every library: headers are included as
# "Engine/Core/Name.h" or "UmbrixGame/Character/LiftBase.h". The library is installed and
# exported as its alias (Umbrix::Core, Umbrix::Game) with the headers under include/umbrix.
# A library under Source/Engine is part of Umbrix::Engine unless OUTSIDE_ENGINE (the platform
# layer and the renderer, which only a program that draws links).
function(umbrix_add_library name)
    cmake_parse_arguments(ARG "OUTSIDE_ENGINE" "ALIAS;INCLUDE_ROOT" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    if(ARG_ALIAS)
        add_library(${ARG_ALIAS} ALIAS ${name})
        string(REGEX REPLACE "^.*::" "" export_name ${ARG_ALIAS})
        set_target_properties(${name} PROPERTIES EXPORT_NAME ${export_name})
    endif()
    if(NOT ARG_INCLUDE_ROOT)
        set(ARG_INCLUDE_ROOT ${PROJECT_SOURCE_DIR}/Source)
    endif()
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${ARG_INCLUDE_ROOT}>
                                              $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/umbrix>)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    umbrix_configure_target(${name})
    umbrix_whole_archive_library(${name})
    cmake_path(IS_PREFIX UMBRIX_ENGINE_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE in_engine)
    if(in_engine AND NOT ARG_OUTSIDE_ENGINE)
        set_property(GLOBAL APPEND PROPERTY UMBRIX_ENGINE_LIBRARIES ${name})
    endif()
    install(TARGETS ${name} EXPORT UmbrixTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
endfunction()

# umbrix_add_module(<name> SOURCES ... DEPS ...): a shared module the engine loads at run time
# (dlopen) rather than links, so that the libraries it needs are mapped only by a process that
# uses it. It is built into lib/ of the build tree and installed into lib/ (component Runtime).
# Its code sees the engine's headers but must call nothing of the engine's libraries (they are in
# the program, whose symbols are not exported): an undefined symbol fails its link. Only what it
# marks with default visibility is exported.
function(umbrix_add_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/Source)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${UMBRIX_MODULE_DIR}
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    umbrix_configure_target(${name})
    # The sanitizers' and libFuzzer's run-time symbols come from the program. UBSan's vptr check
    # would name the type information of the engine's classes the module touches (a component's
    # body pointer), which is in the program and not exported: modules go without that one check.
    if(UMBRIX_SANITIZE)
        target_compile_options(${name} PRIVATE -fno-sanitize=vptr)
    endif()
    if(NOT UMBRIX_SANITIZE AND NOT UMBRIX_BUILD_FUZZ)
        target_link_options(${name} PRIVATE LINKER:--no-undefined)
    endif()
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime)
endfunction()

# umbrix_add_executable(<name> SOURCES ... DEPS ...): a program of ours (not installed).
function(umbrix_add_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/Source)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    umbrix_configure_target(${name})
endfunction()

# umbrix_add_test(<name> SOURCES ... DEPS ...): one GoogleTest executable, registered with CTest.
function(umbrix_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    umbrix_add_executable(${name} SOURCES ${ARG_SOURCES}
                          DEPS ${ARG_DEPS} Umbrix::TestSupport GTest::gtest GTest::gmock)
    # Tests never read or write the user's own config or cache folders: the per-user defaults
    # point into the build tree (tests that save use temporary folders of their own). The second
    # variable goes through ENVIRONMENT_MODIFICATION: gtest_discover_tests splits a list value.
    # The shipped defaults are found beside the program, as umbrix finds them (the build tree's
    # share/umbrix/Content).
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 120 LABELS unit
            ENVIRONMENT "${UMBRIX_TEST_ENVIRONMENT}"
            ENVIRONMENT_MODIFICATION "XDG_CACHE_HOME=set:${PROJECT_BINARY_DIR}/TestUserCache")
endfunction()

# umbrix_add_bench(<name> SOURCES ... DEPS ...): one Google Benchmark executable, listed in
# <build>/benchmarks.txt for `./dev.sh bench`.
function(umbrix_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    umbrix_add_executable(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} benchmark::benchmark)
    set_property(GLOBAL APPEND PROPERTY UMBRIX_BENCHMARKS ${name})
endfunction()
