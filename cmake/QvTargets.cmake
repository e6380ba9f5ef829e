# Precompiled headers: the standard headers that most sources read, the test
# framework's for the tests, and on Windows platform/win32.h, whose system
# headers are a second and a half of every source file there (COM's and the
# shell objects', twice that again, are read only by the sources that include
# platform/win32com.h: loaded with the rest into every source, they made the
# header two and a half times as large and each source a second slower). They are parsed once for all the tests, and on Windows once for
# all the libraries, instead of once per file: the first library (or test target) makes
# them and the others reuse them, which their flags allow (they differ only in
# definitions the headers never read; -Winvalid-pch, an error here, would say
# otherwise). A build without them (-DQV_PCH=OFF) shows a source that forgot
# an include.
option(QV_PCH "Precompile the headers most sources read" ON)
set(QV_PCH_HEADERS <algorithm> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map>
    <memory> <mutex> <set> <string> <utility> <vector>)
function(qv_precompile target)
  cmake_parse_arguments(QV "TESTS" "" "" ${ARGN})
  if(NOT QV_PCH)
    return()
  endif()
  if(QV_TESTS)
    set(kind TESTS)
  elseif(WIN32)
    set(kind LIBRARY)
  else()
    # Elsewhere the libraries read the standard headers alone, which load
    # from a precompiled header no faster than they parse.
    return()
  endif()
  get_property(maker GLOBAL PROPERTY QV_PCH_MAKER_${kind})
  if(maker)
    target_precompile_headers(${target} REUSE_FROM ${maker})
    qv_pch_launcher(${target} "${QV_CCACHE_PCH_READ}")
    return()
  endif()
  set(headers ${QV_PCH_HEADERS})
  if(WIN32)
    # Named from the include root, as the sources name it: a path of this
    # checkout in the generated header would keep other checkouts' builds
    # from sharing its cached objects.
    list(APPEND headers <platform/win32.h>)
  endif()
  if(QV_TESTS)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  qv_pch_launcher(${target} "${QV_CCACHE_PCH_MAKE}")
  set_property(GLOBAL PROPERTY QV_PCH_MAKER_${kind} ${target})
endfunction()
# The compiler launcher of a target that makes or reads a precompiled header
# (CMakeLists.txt: ccache, which hashes the header's checksum, not the header).
function(qv_pch_launcher target launcher)
  if(launcher)
    set_target_properties(${target} PROPERTIES C_COMPILER_LAUNCHER "${launcher}" CXX_COMPILER_LAUNCHER "${launcher}")
  endif()
endfunction()

# One library per layer (cmake/QvLayers.cmake): the .cpp and .c files below its
# folder, linked to the layer below it. A folder without sources becomes an
# interface library, so that the layer above still finds its place in the chain.
set(QV_LAYER_TOP "")
function(qv_layer name dir)
  cmake_parse_arguments(QV "" "" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  foreach(ex ${QV_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  set(deps ${QV_LAYER_TOP} ${QV_LIBS})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${deps})
    qv_precompile(${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${deps})
  endif()
  set(QV_LAYER_TOP ${name} PARENT_SCOPE)
  set_property(GLOBAL APPEND PROPERTY QV_LAYER_FOLDERS ${dir})
  set_property(GLOBAL PROPERTY QV_LAYER_OF_${dir} ${name})
endfunction()

# A library outside the layers (the console hosts, the test helpers).
function(qv_library name)
  cmake_parse_arguments(QV "TESTS" "DIR" "DEPS;EXCLUDE" ${ARGN})
  if(NOT QV_DIR)
    set(QV_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${QV_DIR}/*.cpp ${QV_DIR}/*.c)
  foreach(ex ${QV_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${QV_DEPS})
  if(QV_TESTS)
    qv_precompile(${name} TESTS)
  else()
    qv_precompile(${name})
  endif()
endfunction()

include(GoogleTest)
# Each test program is one CTest test (label "program"): ./test runs these, so
# a program starts once for all its tests. With discovery on, every GoogleTest
# test is registered on its own as well (label "single": ctest -N lists them,
# ctest -L single -j spreads them, and a hang fails that test alone); under the
# sanitizers each then pays the start of a program, which on a loaded machine
# costs more than the spreading gains, so ./test keeps to the programs.
option(QV_DISCOVER_TESTS "Register every GoogleTest test with CTest on its own as well" ON)
# Seconds one test, or one test program, may take before CTest stops it as hung.
set(QV_TEST_TIMEOUT 90 CACHE STRING "Time limit of one test, in seconds")
set(QV_TEST_PROGRAM_TIMEOUT 600 CACHE STRING "Time limit of one test program, in seconds")
# The optimisation of the tests' own sources (empty: the build type's). The
# code under test keeps the build type's; the tests' long functions of
# assertions cost far more to optimise than they gain (./test builds them at -O0,
# under the sanitizers and for Windows alike).
set(QV_TEST_OPTIMIZE "" CACHE STRING "Optimisation flag of the test sources alone, e.g. -O0")
function(qv_test_sources_optimize target)
  if(QV_TEST_OPTIMIZE)
    target_compile_options(${target} PRIVATE ${QV_TEST_OPTIMIZE})
  endif()
  # In a tree that builds the fuzz targets too, the tests' own sources go
  # without the fuzzer's coverage hooks: only the code a fuzzer drives needs
  # them, and on the tests' long functions they cost half again the compile.
  if(QV_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# One test executable per source folder: tests/<folder>/*.cpp, linked to the
# folder's own layer (and so to the layers below it) and the test helpers.
# Files named *_e2e.cpp drive the real program through the scripted host and are
# built only where that host runs (not in the Windows unit-test leg).
# SHARDS n runs the program as n CTest tests, each a GoogleTest shard of its
# tests (GTEST_TOTAL_SHARDS): a folder of many end-to-end tests then spreads
# over the cores and no single run nears the program's time limit on a busy
# machine. The tests' folders are made per process, so shards never meet.
function(qv_test_folder folder)
  cmake_parse_arguments(QV "" "SHARDS" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(QV_UNIT_TESTS_ONLY OR WIN32)
    list(FILTER srcs EXCLUDE REGEX "_e2e\\.cpp$")
  endif()
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" tname "${folder}")
  set(exe qv_test_${tname})
  get_property(layer GLOBAL PROPERTY QV_LAYER_OF_${folder})
  add_executable(${exe} ${srcs})
  qv_test_sources_optimize(${exe})
  qv_precompile(${exe} TESTS)
  # The layer last: what the helpers and the host need of the lower layers is
  # then linked once, after them.
  target_link_libraries(${exe} PRIVATE qv_testsupport ${QV_DEPS} ${layer} GTest::gtest_main)
  # The Windows leg cannot run the programs at build time to list their tests
  # (cmake/run-wine-tests.sh runs them under wine).
  set(env "TZ=UTC;LANG=C.UTF-8;LC_ALL=;LC_CTYPE=;QUORVANE_DRIVES=C=/\\;S=/dev/shm;QV_SOURCE_DIR=${CMAKE_SOURCE_DIR};QV_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(NOT QV_SHARDS OR QV_SHARDS LESS 2)
    add_test(NAME ${tname} COMMAND ${exe})
    set_tests_properties(${tname} PROPERTIES LABELS program TIMEOUT ${QV_TEST_PROGRAM_TIMEOUT} ENVIRONMENT "${env}")
  else()
    math(EXPR last "${QV_SHARDS} - 1")
    foreach(shard RANGE ${last})
      math(EXPR n "${shard} + 1")
      add_test(NAME ${tname}-${n}of${QV_SHARDS} COMMAND ${exe})
      set_tests_properties(${tname}-${n}of${QV_SHARDS} PROPERTIES LABELS program TIMEOUT ${QV_TEST_PROGRAM_TIMEOUT}
        ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${QV_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  endif()
  if(QV_DISCOVER_TESTS AND NOT CMAKE_CROSSCOMPILING)
    # Named <folder>.<suite>.<test>. The environment comes from a wrapper: the
    # drive list holds a ';', which a test property cannot carry through the
    # discovery.
    set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR
      "${CMAKE_SOURCE_DIR}/cmake/with-test-env.sh;${CMAKE_SOURCE_DIR};${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${exe} TEST_PREFIX "${tname}." DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS single TIMEOUT ${QV_TEST_TIMEOUT})
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_TEST_EXECUTABLES ${exe})
endfunction()
