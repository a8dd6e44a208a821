# What `cmake --install` puts under the prefix:
#
#   bin/umbrix                          the runner
#   share/umbrix/Content/               the shipped content (defaults, levels, scripts)
#   include/umbrix/                     the headers of every library (include root)
#   lib/libUmbrix*.a                    the libraries
#   lib/cmake/Umbrix/                   the package: find_package(Umbrix) gives Umbrix::Engine
#                                       (every engine library) and Umbrix::Game (the module)
#
# The package finds the third-party libraries again through an installed copy of
# UmbrixDependencies.cmake, so a dependency added there needs no change here.

include(CMakePackageConfigHelpers)

# Two components: Runtime (the program and its content) and Development (the rest).
install(TARGETS umbrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Content/ DESTINATION ${UMBRIX_CONTENT_INSTALL_DIR} COMPONENT Runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Source/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/umbrix
        COMPONENT Development FILES_MATCHING PATTERN "*.h")

# Umbrix::Engine: every library under Source/Engine, for a consumer that wants the engine whole.
get_property(UMBRIX_ENGINE_LIBRARIES GLOBAL PROPERTY UMBRIX_ENGINE_LIBRARIES)
add_library(UmbrixEngine INTERFACE)
add_library(Umbrix::Engine ALIAS UmbrixEngine)
target_link_libraries(UmbrixEngine INTERFACE ${UMBRIX_ENGINE_LIBRARIES})
set_target_properties(UmbrixEngine PROPERTIES EXPORT_NAME Engine)
install(TARGETS UmbrixEngine EXPORT UmbrixTargets COMPONENT Development)

set(UMBRIX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Umbrix)
install(EXPORT UmbrixTargets NAMESPACE Umbrix:: DESTINATION ${UMBRIX_PACKAGE_DIR} COMPONENT Development)
# The archives to link whole, by their exported names.
get_property(whole GLOBAL PROPERTY UMBRIX_WHOLE_ARCHIVE_LIBRARIES)
set(UMBRIX_EXPORTED_ARCHIVES)
foreach(library ${whole})
    get_target_property(export_name ${library} EXPORT_NAME)
    list(APPEND UMBRIX_EXPORTED_ARCHIVES Umbrix::${export_name})
endforeach()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/UmbrixConfig.cmake.in
    ${PROJECT_BINARY_DIR}/UmbrixConfig.cmake INSTALL_DESTINATION ${UMBRIX_PACKAGE_DIR}
    PATH_VARS UMBRIX_CONTENT_INSTALL_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/UmbrixConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/UmbrixConfig.cmake ${PROJECT_BINARY_DIR}/UmbrixConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/UmbrixDependencies.cmake
              ${CMAKE_CURRENT_LIST_DIR}/UmbrixWholeArchive.cmake
        DESTINATION ${UMBRIX_PACKAGE_DIR} COMPONENT Development)

# The benchmark programs, one a line, for `./dev.sh bench`.
get_property(UMBRIX_BENCHMARKS GLOBAL PROPERTY UMBRIX_BENCHMARKS)
set(bench_list)
foreach(bench ${UMBRIX_BENCHMARKS})
    string(APPEND bench_list "$<TARGET_FILE:${bench}>\n")
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/benchmarks.txt CONTENT "${bench_list}")
