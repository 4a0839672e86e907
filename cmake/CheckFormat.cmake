# Fails when a C or C++ source of the project differs from what clang-format makes of it.
# cmake -DSOURCE_DIR=<root> -DCLANG_FORMAT=<program> -P CheckFormat.cmake
set(sources "")
foreach(top platform engine game tools tests bench)
    file(GLOB_RECURSE found ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.c)
    list(APPEND sources ${found})
endforeach()
list(LENGTH sources count)
if(count EQUAL 0)
    message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror --style=file ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${errors}\nThese files need clang-format -i (see .clang-format).")
endif()
message(STATUS "format: ${count} files match .clang-format")
