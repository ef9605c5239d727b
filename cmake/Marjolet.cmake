# marjolet_library(NAME SOURCES ... LIBS ...): the static library of one folder of src/.
function(marjolet_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    # Forms generated from .ui files are included by the library's public headers, so whoever
    # links the library sees its generated headers too.
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src
        ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# marjolet_test(NAME SOURCES ... LIBS ...): one QtTest executable, registered with CTest and run
# without a display.
function(marjolet_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE marjolet_testsupport Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        TIMEOUT ${ARG_TIMEOUT})
endfunction()

# marjolet_bench(NAME SOURCES ... LIBS ...): a benchmark program, built by `make bench` only. It
# prints lines "BENCH <scenario>|<ours seconds>|<baseline seconds>|<peak KiB or ->".
function(marjolet_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    add_dependencies(benchmarks ${name})
endfunction()
