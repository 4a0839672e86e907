# Helpers that turn each source folder into an object library and gather them into
# link-everything interface targets. Object libraries keep static registrations alive:
# nothing is dropped the way a static archive drops unreferenced members.

include(${CMAKE_CURRENT_LIST_DIR}/Kz5Precompiled.cmake)

set(KZ5_ALL_MODULES "" CACHE INTERNAL "")
# Sources per unity source when KZ5_UNITY is on: enough to share the headers' parsing, few enough
# that two cores still have units to share.
set(KZ5_UNITY_BATCH 8)

# kz5_module(<name> <folder> [<module it uses>...])
function(kz5_module name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    set(target kz5_${name})
    if(NOT sources)
        # An empty layer still exists so that others can name it.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
        foreach(dep ${ARGN})
            target_link_libraries(${target} INTERFACE kz5_${dep})
        endforeach()
        set_property(GLOBAL PROPERTY KZ5_IS_OBJECT_${name} FALSE)
        return()
    endif()
    add_library(${target} OBJECT ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    foreach(dep ${ARGN})
        target_link_libraries(${target} PUBLIC kz5_${dep})
    endforeach()
    set_property(GLOBAL PROPERTY KZ5_IS_OBJECT_${name} TRUE)
    # The game's sources include far more than the engine's own (a precompiled header costs its
    # loading in every source, which the engine's lighter sources barely win back).
    if(folder MATCHES "^game/")
        kz5_precompile(${target} game)
    endif()
    # Only the platform and the engine: the game's sources keep their tuning tables and helpers
    # file-local under the same names (Shot, VOLLEYS, PI), which a unity source would merge.
    if(KZ5_UNITY AND NOT folder MATCHES "^game/")
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KZ5_UNITY_BATCH})
    endif()
    # A folder may add generated sources, system libraries or compile settings.
    if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/module.cmake)
        include(${CMAKE_SOURCE_DIR}/${folder}/module.cmake)
    endif()
endfunction()

# kz5_collect(<interface target> <module>...): links the objects of every module.
function(kz5_collect target)
    add_library(${target} INTERFACE)
    foreach(name ${ARGN})
        get_property(isObject GLOBAL PROPERTY KZ5_IS_OBJECT_${name})
        if(isObject)
            target_sources(${target} INTERFACE $<TARGET_OBJECTS:kz5_${name}>)
        endif()
        target_link_libraries(${target} INTERFACE kz5_${name})
    endforeach()
endfunction()
