# Third-party libraries, all from Debian 12 packages (see README for the package list).

find_package(PkgConfig REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
# Bullet's collision module (the world's collision queries; no rigid-body dynamics).
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 REQUIRED)

# Recast/Detour ships no CMake or pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
add_library(Recast::Recast UNKNOWN IMPORTED)
set_target_properties(Recast::Recast PROPERTIES IMPORTED_LOCATION ${RECAST_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
add_library(Recast::Detour UNKNOWN IMPORTED)
set_target_properties(Recast::Detour PROPERTIES IMPORTED_LOCATION ${DETOUR_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})

if(UMBRIX_BUILD_TESTS)
    find_package(GTest CONFIG REQUIRED)
    include(GoogleTest)
endif()
if(UMBRIX_BUILD_BENCH)
    find_package(benchmark CONFIG REQUIRED)
endif()
