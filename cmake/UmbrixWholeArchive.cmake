# Linking the project's static libraries whole.
#
# Classes, records and modules enter the registry from static initialisers in their own object
# files. A linker takes an object file out of an archive only when something references it, so a
# class that only the registry reaches would silently be missing. Every program and shared
# library that links one of our archives therefore links it with --whole-archive.
#
# Two things make that hard to get right target by target, so it is done once, at the end of the
# top-level directory, for every target that links (umbrix_apply_whole_archive):
# - CMake refuses a library linked with a feature in one place and plainly in another, and any
#   CMakeLists may name Umbrix::Core plainly. So no link carries the feature: each linking target
#   gets LINK_LIBRARY_OVERRIDE, which applies WHOLE_ARCHIVE to each of our archives wherever it
#   appears in its link closure.
# - An archive linked whole must appear once: CMake repeats a static library that a target lists
#   before one depending on it (Core, then Object needing Core), and a second whole copy is a
#   second definition of everything in it. So each target's own list gets our archives at its end,
#   the whole closure of them, dependents first; nothing of ours is then left for CMake to append.
#
# This file is installed with the package: UmbrixConfig.cmake applies the same rule to the
# targets of a project that uses find_package(Umbrix).

include_guard(GLOBAL)

# Marks an archive as one to link whole. In this project every static library is linked whole
# (UMBRIX_WHOLE_ARCHIVE_ALL_STATIC, set by UmbrixTargets.cmake).
function(umbrix_whole_archive_library library)
    set_property(GLOBAL APPEND PROPERTY UMBRIX_WHOLE_ARCHIVE_LIBRARIES ${library})
endfunction()

function(_umbrix_collect_targets dir out_linking out_static)
    set(linking)
    set(static)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
            list(APPEND linking ${target})
        elseif(type STREQUAL "STATIC_LIBRARY")
            list(APPEND static ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        _umbrix_collect_targets(${subdir} sub_linking sub_static)
        list(APPEND linking ${sub_linking})
        list(APPEND static ${sub_static})
    endforeach()
    set(${out_linking} ${linking} PARENT_SCOPE)
    set(${out_static} ${static} PARENT_SCOPE)
endfunction()

# The target an item of a link list names (aliases resolved, $<LINK_ONLY:> unwrapped), or "".
function(_umbrix_link_item_target item out)
    set(result "")
    if(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
        set(item ${CMAKE_MATCH_1})
    endif()
    if(NOT item MATCHES "[$<>;]" AND TARGET "${item}")
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            set(item ${aliased})
        endif()
        set(result ${item})
    endif()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# The items a target links: its own list for a target of this project, the interface list of an
# imported or interface target.
function(_umbrix_link_items target out)
    get_target_property(imported ${target} IMPORTED)
    get_target_property(type ${target} TYPE)
    if(imported OR type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
    else()
        get_target_property(items ${target} LINK_LIBRARIES)
    endif()
    if(NOT items)
        set(items)
    endif()
    set(${out} ${items} PARENT_SCOPE)
endfunction()

# Depth-first walk from target: appends to the variable named by order every archive of ours it
# reaches, each after everything it depends on. Interface libraries are walked through.
function(_umbrix_walk target whole _umbrix_order_var)
    set(_walk_visited ${${_umbrix_order_var}})
    _umbrix_link_items(${target} items)
    foreach(item ${items})
        _umbrix_link_item_target("${item}" dep)
        if(dep AND NOT dep IN_LIST _walk_visited AND NOT dep STREQUAL target)
            get_target_property(type ${dep} TYPE)
            if(dep IN_LIST whole OR type STREQUAL "INTERFACE_LIBRARY")
                _umbrix_walk(${dep} "${whole}" _walk_visited)
            endif()
        endif()
    endforeach()
    if(target IN_LIST whole AND NOT target IN_LIST _walk_visited)
        list(APPEND _walk_visited ${target})
    endif()
    set(${_umbrix_order_var} ${_walk_visited} PARENT_SCOPE)
endfunction()

function(_umbrix_link_whole target whole)
    _umbrix_link_items(${target} items)
    set(kept)
    set(order)
    foreach(item ${items})
        _umbrix_link_item_target("${item}" dep)
        if(dep AND dep IN_LIST whole)
            _umbrix_walk(${dep} "${whole}" order)
        else()
            list(APPEND kept "${item}")
            if(dep)
                get_target_property(type ${dep} TYPE)
                if(type STREQUAL "INTERFACE_LIBRARY")
                    _umbrix_walk(${dep} "${whole}" order)
                endif()
            endif()
        endif()
    endforeach()
    if(NOT order)
        return()
    endif()
    # The walk lists dependencies first; the link line wants dependents first.
    list(REVERSE order)
    set_property(TARGET ${target} PROPERTY LINK_LIBRARIES ${kept} ${order})
    list(JOIN order "," joined)
    set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${joined}")
endfunction()

# Links our archives whole into every linking target under dir.
function(umbrix_apply_whole_archive dir)
    _umbrix_collect_targets(${dir} linking static)
    get_property(whole GLOBAL PROPERTY UMBRIX_WHOLE_ARCHIVE_LIBRARIES)
    get_property(all_static GLOBAL PROPERTY UMBRIX_WHOLE_ARCHIVE_ALL_STATIC)
    if(all_static)
        list(APPEND whole ${static})
    endif()
    set(resolved)
    foreach(library ${whole})
        _umbrix_link_item_target(${library} target)
        if(target)
            list(APPEND resolved ${target})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES resolved)
    foreach(target ${linking})
        _umbrix_link_whole(${target} "${resolved}")
    endforeach()
endfunction()

get_property(_umbrix_whole_archive_deferred GLOBAL PROPERTY UMBRIX_WHOLE_ARCHIVE_DEFERRED)
if(NOT _umbrix_whole_archive_deferred)
    set_property(GLOBAL PROPERTY UMBRIX_WHOLE_ARCHIVE_DEFERRED ON)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL umbrix_apply_whole_archive ${CMAKE_SOURCE_DIR})
endif()
