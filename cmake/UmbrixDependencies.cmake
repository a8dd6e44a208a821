# Third-party libraries, all from Debian 12 packages (see README for the package list).
#
# Every dependency a library links is found here, and only here: the file is installed with the
# package and included by UmbrixConfig.cmake, so a project using find_package(Umbrix) finds the
# same targets (tests and benchmarks only in this project's own build).

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
# ICU and Lua are linked from their static archives where Debian ships them (libicu-dev,
# liblua5.4-dev): loading and relocating ICU's shared libraries was most of what `umbrix` spent
# before main. Only the objects a program uses are linked in.
find_library(UMBRIX_ICU_UC_ARCHIVE libicuuc.a)
find_library(UMBRIX_ICU_I18N_ARCHIVE libicui18n.a)
find_library(UMBRIX_ICU_DATA_ARCHIVE libicudata.a)
if(UMBRIX_ICU_UC_ARCHIVE AND UMBRIX_ICU_I18N_ARCHIVE AND UMBRIX_ICU_DATA_ARCHIVE)
    set_target_properties(ICU::uc PROPERTIES IMPORTED_LOCATION ${UMBRIX_ICU_UC_ARCHIVE}
        INTERFACE_LINK_LIBRARIES "${UMBRIX_ICU_DATA_ARCHIVE};${CMAKE_DL_LIBS};Threads::Threads")
    set_target_properties(ICU::i18n PROPERTIES IMPORTED_LOCATION ${UMBRIX_ICU_I18N_ARCHIVE}
        INTERFACE_LINK_LIBRARIES ICU::uc)
endif()
find_library(UMBRIX_LUA_ARCHIVE liblua5.4.a)
if(UMBRIX_LUA_ARCHIVE)
    set_target_properties(PkgConfig::LUA PROPERTIES
        INTERFACE_LINK_LIBRARIES "${UMBRIX_LUA_ARCHIVE};m;${CMAKE_DL_LIBS}")
endif()
# Bullet (the world's collision scene and rigid bodies, Source/Engine/World). Debian ships it as
# shared libraries only; the package's pkg-config file names soft bodies too, which nothing here
# uses: only the libraries the scene calls are linked, so a process maps no more of Bullet than
# it needs.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_library(UMBRIX_BULLET_DYNAMICS_LIBRARY BulletDynamics REQUIRED)
find_library(UMBRIX_BULLET_COLLISION_LIBRARY BulletCollision REQUIRED)
find_library(UMBRIX_LINEAR_MATH_LIBRARY LinearMath REQUIRED)
set_target_properties(PkgConfig::BULLET PROPERTIES INTERFACE_LINK_LIBRARIES
    "${UMBRIX_BULLET_DYNAMICS_LIBRARY};${UMBRIX_BULLET_COLLISION_LIBRARY};${UMBRIX_LINEAR_MATH_LIBRARY}")
# The dynamic loader looks each symbol up along the program's libraries in the order the program
# names them, the program first. libstdc++ and Bullet (which Debian links BIND_NOW) bind some 4,500
# of their own symbols at every start: named first, ahead of Recast and Detour, each lookup passes
# fewer libraries (umbrix: 6% fewer instructions a start; Bench/README.md, "Start-up"). For the
# programs whose start-up counts (umbrix); not under the sanitizers, whose run time comes first.
set(UMBRIX_LOOKUP_ORDER_LINK_OPTIONS)
if(NOT UMBRIX_SANITIZE)
    set(UMBRIX_LOOKUP_ORDER_LINK_OPTIONS "LINKER:--push-state,--no-as-needed" -lstdc++
        ${UMBRIX_BULLET_COLLISION_LIBRARY} ${UMBRIX_LINEAR_MATH_LIBRARY} ${UMBRIX_BULLET_DYNAMICS_LIBRARY}
        "LINKER:--pop-state")
endif()
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
# xxHash from its static archive too (libxxhash-dev ships one): one shared library fewer to load.
find_library(UMBRIX_XXHASH_ARCHIVE libxxhash.a)
if(UMBRIX_XXHASH_ARCHIVE)
    set_target_properties(PkgConfig::XXHASH PROPERTIES INTERFACE_LINK_LIBRARIES ${UMBRIX_XXHASH_ARCHIVE})
endif()
# stb's PNG writer and its small bitmap font (libstb-dev, headers only), for the renderer's
# pictures; included privately, so a project using the package never needs it.
find_path(UMBRIX_STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb)
# zlib deflates the PNG files, from its static archive (zlib1g-dev): no shared library to load.
find_package(ZLIB REQUIRED)
find_library(UMBRIX_ZLIB_ARCHIVE libz.a)
if(UMBRIX_ZLIB_ARCHIVE)
    set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION ${UMBRIX_ZLIB_ARCHIVE})
endif()
# The platform layer's SDL2 backend and the OpenGL renderer, each linked only by its module
# (Source/Engine/Platform, Source/Engine/Render): GLVND's libOpenGL, whatever the context's
# vendor (Mesa's llvmpipe with no GPU).
if(UMBRIX_WITH_PLATFORM)
    find_package(SDL2 REQUIRED)
    set(OpenGL_GL_PREFERENCE GLVND)
    find_package(OpenGL REQUIRED COMPONENTS OpenGL)
endif()
find_package(nlohmann_json REQUIRED)
find_package(CLI11 REQUIRED)

# Recast/Detour ships no CMake or pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
if(NOT TARGET Recast::Recast)
    add_library(Recast::Recast UNKNOWN IMPORTED)
    set_target_properties(Recast::Recast PROPERTIES IMPORTED_LOCATION ${RECAST_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
    add_library(Recast::Detour UNKNOWN IMPORTED)
    set_target_properties(Recast::Detour PROPERTIES IMPORTED_LOCATION ${DETOUR_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
endif()

if(UMBRIX_BUILD_TESTS)
    find_package(GTest CONFIG REQUIRED)
    include(GoogleTest)
    # The stock interpreter of the Lua version the engine embeds (package lua5.4): the embedded
    # Lua is compared against it.
    find_program(UMBRIX_STOCK_LUA NAMES lua5.4)
endif()
if(UMBRIX_BUILD_BENCH)
    find_package(benchmark CONFIG REQUIRED)
endif()
