# The precompiled headers. Most of a fresh build went to parsing the same Qt and standard headers
# in every source file; each library and test now reuses one header compiled once. Reuse needs
# the same compiler flags and Qt definitions on both sides: marjolet_pch links the Qt modules
# every library sees; marjolet_test_pch (tests/CMakeLists.txt) adds what the tests use besides.
# Neither holds a QtTest header nor links Qt6::Test: Qt6::Test defines QT_TESTCASE_BUILDDIR as
# each test's own folder, and the compiler refuses a header made with another definition.
# CMake passes GCC -Winvalid-pch, which says so when the compiler refuses a header (a flag that
# differs) instead of quietly parsing everything again; clang refuses with an error. Built with
# MARJOLET_PCH=OFF, every source file is compiled on its own includes alone.
option(MARJOLET_PCH "Build with precompiled headers" ON)
set(MARJOLET_PCH_HEADERS
    <QApplication> <QByteArray> <QCoreApplication> <QDialog> <QDir> <QElapsedTimer> <QFile>
    <QFileInfo> <QKeyEvent> <QLabel> <QLineEdit> <QMainWindow> <QMdiArea> <QMdiSubWindow> <QMenu>
    <QMessageBox> <QObject> <QPainter> <QPointer> <QPrinter> <QPushButton> <QString>
    <QStringList> <QTimer> <QTreeWidget> <QVBoxLayout> <QWidget>
    <algorithm> <functional> <memory> <optional> <string> <vector>)

# marjolet_pch_target(NAME LIBS ... HEADERS ...): a target that only compiles the precompiled
# header of MARJOLET_PCH_HEADERS and HEADERS, with the usage requirements of LIBS.
function(marjolet_pch_target name)
    cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
    add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    target_precompile_headers(${name} PRIVATE ${MARJOLET_PCH_HEADERS} ${ARG_HEADERS})
endfunction()

# marjolet_use_pch(TARGET PCH): TARGET reuses the header PCH compiled, and sees what PCH links, so
# that their flags agree.
function(marjolet_use_pch target pch)
    if(MARJOLET_PCH)
        target_link_libraries(${target} PRIVATE ${pch})
        target_precompile_headers(${target} REUSE_FROM ${pch})
    endif()
endfunction()

if(MARJOLET_PCH)
    marjolet_pch_target(marjolet_pch LIBS Qt6::Widgets Qt6::PrintSupport Qt6::Network)
endif()

# marjolet_moc_file_without_pch(TARGET): the file AUTOMOC makes to compile the moc code of a
# target's headers is compiled without the precompiled header. A test keeps its moc code in its
# own source (it includes its .moc), so for most tests that file is empty, and loading the
# header, some 300 MB, was the whole of its compile: a second a test. Where a test's header does
# need moc, the file includes that header and what it includes, as any source does without it.
function(marjolet_moc_file_without_pch target)
    get_target_property(dir ${target} BINARY_DIR)
    set_source_files_properties(${dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# marjolet_use_test_pch_under(DIR): every program and library made in DIR and the folders below
# it that reuses no precompiled header yet (the tests' helper programs and support libraries)
# reuses the tests' one, as the tests do.
function(marjolet_use_test_pch_under dir)
    if(NOT MARJOLET_PCH)
        return()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        get_target_property(own ${target} PRECOMPILE_HEADERS)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$" AND NOT reused AND NOT own)
            marjolet_use_pch(${target} marjolet_test_pch)
            marjolet_moc_file_without_pch(${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        marjolet_use_test_pch_under(${subdir})
    endforeach()
endfunction()

# marjolet_library(NAME SOURCES ... LIBS ...): the static library of one folder of src/.
function(marjolet_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    # Forms generated from .ui files are included by the library's public headers, so whoever
    # links the library sees its generated headers too.
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src
        ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    marjolet_use_pch(${name} marjolet_pch)
endfunction()

# marjolet_test(NAME SOURCES ... LIBS ...): one QtTest executable, registered with CTest and run
# without a display.
function(marjolet_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE marjolet_testsupport Qt6::Test ${ARG_LIBS})
    marjolet_use_pch(${name} marjolet_test_pch)
    marjolet_moc_file_without_pch(${name})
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
