# Helpers that give every target of ours the same language level, warnings and sanitizers.

set(UMBRIX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wdouble-promotion -Wformat=2
    -Wimplicit-fallthrough -Werror
    # Reflection takes member offsets with offsetof on single-inheritance classes.
    -Wno-invalid-offsetof)

set(UMBRIX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)

function(umbrix_configure_target target)
    target_compile_options(${target} PRIVATE ${UMBRIX_WARNINGS})
    if(UMBRIX_SANITIZE)
        target_compile_options(${target} PRIVATE ${UMBRIX_SANITIZER_FLAGS})
        target_link_options(${target} PRIVATE ${UMBRIX_SANITIZER_FLAGS})
    endif()
endfunction()

# umbrix_add_library(<name> ALIAS <ns::name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Source/ is the include root of every library: headers are included as
# "Engine/Core/Name.h" or "UmbrixGame/Character/LiftBase.h".
function(umbrix_add_library name)
    cmake_parse_arguments(ARG "" "ALIAS;INCLUDE_ROOT" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} ${ARG_SOURCES})
    if(ARG_ALIAS)
        add_library(${ARG_ALIAS} ALIAS ${name})
    endif()
    if(NOT ARG_INCLUDE_ROOT)
        set(ARG_INCLUDE_ROOT ${PROJECT_SOURCE_DIR}/Source)
    endif()
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    umbrix_configure_target(${name})
endfunction()

# umbrix_add_test(<name> SOURCES ... DEPS ...): one GoogleTest executable, registered with CTest.
function(umbrix_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} Umbrix::TestSupport GTest::gtest GTest::gmock)
    umbrix_configure_target(${name})
    # Tests never read or write the user's own config or cache folders: the per-user defaults
    # point into the build tree (tests that save use temporary folders of their own). The second
    # variable goes through ENVIRONMENT_MODIFICATION: gtest_discover_tests splits a list value.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 120 LABELS unit
            ENVIRONMENT "XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/TestUserConfig"
            ENVIRONMENT_MODIFICATION "XDG_CACHE_HOME=set:${PROJECT_BINARY_DIR}/TestUserCache")
endfunction()

# umbrix_add_bench(<name> SOURCES ... DEPS ...): one Google Benchmark executable.
function(umbrix_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
    umbrix_configure_target(${name})
endfunction()
