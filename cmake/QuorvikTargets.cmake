# Helpers that declare the deliverables of Quorvik Lab.
#
#   qk_shared_library(NAME SOURCES ... [PUBLIC_INCLUDE dir...] [LINKS ...] [PRIVATE_LINKS ...])
#   qk_plugin(NAME SOURCES ... [LINKS ...])           -> NAME.so, no "lib" prefix
#   qk_program(NAME SOURCES ... [LINKS ...])
#   qk_test(DELIVERABLE NAME SOURCES ... [LINKS ...] [LABELS ...])
#   qk_benchmark(DELIVERABLE SOURCES ... [LINKS ...]) -> bench_DELIVERABLE; the sources
#     register Google Benchmark cases and QK_RATIO comparisons (bench/common/ratio.h)
#   qk_library_from_folders(NAME ...)                 -> see below
#   qk_compile_alone(FILE... BECAUSE "why")           -> see "Unity builds" below
#   qk_install_run_files([FILES ...] [DIRECTORIES ...]) -> see "Installing" below
#   qk_list_test_objects()                            -> see "Test code" below
#
# Everything lands in the run directory ${QK_RUN_DIR}. Our own code is built
# with warnings on (-Wall -Wextra, _QK_WARNINGS); with QK_WERROR they are
# errors. QK_WERROR is on by default with the compiler the tree is held to
# (Debian 12's GCC 12), in every configuration, the release with its tests
# as the sanitizer builds of scripts/test and scripts/fuzz, so a new warning
# fails the build and CI; with another compiler it is off by default, so
# that a newer compiler's new warnings do not stop a user's build. It
# reaches only the targets made here: the system's, Qt's and the test
# framework's headers are included as system headers.
#
# Unity builds. Every target made here is a unity build (QK_UNITY, on by
# default): CMake merges its sources, QK_UNITY_BATCH at a time (test
# programs QK_UNITY_TEST_BATCH at a time), into a few
# translation units, so headers are parsed once per batch rather than once
# per file. A source file that cannot share a translation unit with others
# (it defines names at file scope that clash with another file's, or relies
# on macros or file-local state that must not leak into them) is taken out
# of the merge in the CMakeLists.txt of the folder that builds it:
#
#   qk_compile_alone(src/foo.cpp tests/bar_test.cpp BECAUSE "both define Helper()")
#
# The reason is required and is printed with -DQK_UNITY_REPORT=ON. Paths are
# relative to that folder. Configure with -DQK_UNITY=OFF to build every file
# on its own (the way to find which file breaks a merge).
#
# Tests. A test program's tests run in one process, one CTest entry per
# program, labelled with the deliverable's name (ctest -L NAME). A test whose
# name starts with SLOW_ (TEST(Suite, SLOW_Name)) is left out of that entry
# and runs in a second entry, PROGRAM.slow, labelled "slow" too: scripts/test
# --slow runs it. In qk_library_from_folders, a test file that defines its
# own main() (it starts copies of its program as child processes) becomes a
# program of its own, kept apart from the other tests of the deliverable.
# The sanitizer and headless settings are set on every entry, so ctest run
# directly in a build folder behaves as scripts/test.

# Precompiled headers. The headers every test program's unity sources share
# (the test framework and the standard library's most used headers,
# cmake/test_headers.h) are compiled once a build
# folder into one precompiled header (the target qk_test_headers, made by
# qk_test_headers() at the top level), which every test program reuses; so
# that one header fits them all, the test programs are compiled as
# position-independent code as the Qt programs among them already were, and
# their own compile options are the header's (_qk_test_options). A unit
# that could not use it (other options) fails to compile with
# -Winvalid-pch. The compiler cache takes such compiles with the
# sloppiness that the top-level CMakeLists.txt gives it. Only the builds
# that do not optimise use it (the sanitizer builds of scripts/test): at
# -O2 GCC 12 reports, in a unit that takes the standard library's headers
# from a precompiled header, -Warray-bounds and -Wmaybe-uninitialized
# inside the library's string code that it keeps quiet in the same unit
# without one, and parsing is a small part of an optimised compile.
# Configure with -DQK_PCH=OFF to build without.

# Installing. `cmake --install BUILD --prefix DIR` makes DIR/bin
# (QK_INSTALL_RUN_DIR) the run directory of an installed tree: every
# program, shared library and plug-in made by qk_program, qk_shared_library
# and qk_plugin whose output is the run directory goes there, except test
# fixtures (a target with a source in a tests/ folder). Which targets those
# are is settled once every folder is read (qk_install_run_targets, called
# last by the top-level CMakeLists.txt), since a folder may send a build
# tool's output elsewhere after making it. Installed files find the
# libraries beside them through $ORIGIN, as in the build. Whatever else a
# folder writes into the run directory for the programs to read is named
# by that folder, relative to the run directory:
#
#   qk_install_run_files(FILES dv_grid.hlp qkw_http/a.gif DIRECTORIES help)
#   qk_install_run_program(qkcheck)   # a program of a tests/ folder that ships
#
# The run folder's MANIFEST lists what the install put there (each name of
# the folder once); an install over a tree removes what the MANIFEST of the
# tree's install before listed and this one does not ship
# (qk_install_run_manifest, cmake/install_manifest.cmake).

# Test code. The objects of the test programs, the benchmarks and the test
# fixtures (every target with a source in a tests/ folder or in bench/)
# are listed, one a line, in the build folder's test-objects.txt
# (qk_list_test_objects, called last by the top-level CMakeLists.txt):
# scripts/test compiles them in the optimised configuration of
# scripts/bench (build-bench/), so that a warning only the optimiser finds
# in the test code fails the test run and CI, as it fails the benchmarks'
# build.

set(QK_INSTALL_RUN_DIR bin)

option(QK_UNITY "Merge each target's sources into a few translation units" ON)
set(QK_UNITY_BATCH 8 CACHE STRING "Source files merged into one translation unit")
# Test files share more (the test framework's templates are instantiated and
# compiled once per unit), so their units are larger.
set(QK_UNITY_TEST_BATCH 16 CACHE STRING "Test files merged into one translation unit")
option(QK_UNITY_REPORT "List the files built outside the unity merge and why" OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(_qk_werror_default ON)
else()
  set(_qk_werror_default OFF)
endif()
option(QK_WERROR "Treat warnings in the project's own code as errors" ${_qk_werror_default})
set(_QK_WARNINGS -Wall -Wextra $<$<BOOL:${QK_WERROR}>:-Werror>)
set(QK_TEST_TIMEOUT 600 CACHE STRING "Seconds one test entry may run")

option(QK_PCH "Compile the test programs with one precompiled header of what they share" ON)

function(_qk_own_code target)
  target_compile_options(${target} PRIVATE ${_QK_WARNINGS})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${QK_UNITY} UNITY_BUILD_BATCH_SIZE ${QK_UNITY_BATCH})
endfunction()

function(qk_compile_alone)
  cmake_parse_arguments(PARSE_ARGV 0 A "" "BECAUSE" "")
  if(NOT A_BECAUSE OR NOT A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "qk_compile_alone(FILE... BECAUSE \"why\"): name the files and say why")
  endif()
  set_source_files_properties(${A_UNPARSED_ARGUMENTS} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  if(QK_UNITY_REPORT)
    foreach(f ${A_UNPARSED_ARGUMENTS})
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${f})
      message(STATUS "compiled alone: ${_rel}: ${A_BECAUSE}")
    endforeach()
  endif()
endfunction()

# out := whether one of the sources (relative to dir; generator
# expressions passed over) has a path below the source tree that the
# pattern matches.
function(_qk_sources_match out dir pattern)
  foreach(source ${ARGN})
    if(source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(_abs "${source}" ABSOLUTE BASE_DIR "${dir}")
    file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}" "${_abs}")
    if(_rel MATCHES "${pattern}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Remembers a deliverable for the install unless it is a test fixture.
function(_qk_install_candidate target)
  _qk_sources_match(_fixture "${CMAKE_CURRENT_SOURCE_DIR}" "(^|/)tests/" ${ARGN})
  if(NOT _fixture)
    set_property(GLOBAL APPEND PROPERTY _QK_INSTALL_CANDIDATES ${target})
  endif()
endfunction()

# The targets of a folder and of the folders below it.
function(_qk_targets_below dir out)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub ${_subdirs})
    _qk_targets_below("${sub}" _below)
    list(APPEND _targets ${_below})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

function(qk_list_test_objects)
  _qk_targets_below("${CMAKE_SOURCE_DIR}" _targets)
  set(_lists)
  foreach(target ${_targets})
    get_target_property(_type ${target} TYPE)
    if(NOT _type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(_dir ${target} SOURCE_DIR)
    get_target_property(_sources ${target} SOURCES)
    _qk_sources_match(_test "${_dir}" "(^|/)tests/|^bench/" ${_sources})
    if(_test)
      list(APPEND _lists "$<JOIN:$<TARGET_OBJECTS:${target}>,\n>")
    endif()
  endforeach()
  list(JOIN _lists "\n" _content)
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/test-objects.txt" CONTENT "${_content}\n")
endfunction()

function(qk_install_run_targets)
  get_property(_targets GLOBAL PROPERTY _QK_INSTALL_CANDIDATES)
  foreach(target ${_targets})
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "EXECUTABLE")
      get_target_property(_out ${target} RUNTIME_OUTPUT_DIRECTORY)
    else()
      get_target_property(_out ${target} LIBRARY_OUTPUT_DIRECTORY)
    endif()
    if(_out STREQUAL QK_RUN_DIR)
      install(TARGETS ${target} RUNTIME DESTINATION ${QK_INSTALL_RUN_DIR} LIBRARY DESTINATION ${QK_INSTALL_RUN_DIR})
      set_property(GLOBAL APPEND PROPERTY _QK_INSTALL_RUN_NAMES "$<TARGET_FILE_NAME:${target}>")
    endif()
  endforeach()
endfunction()

# A program of a tests/ folder that the tree ships all the same.
function(qk_install_run_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${QK_INSTALL_RUN_DIR})
  set_property(GLOBAL APPEND PROPERTY _QK_INSTALL_RUN_NAMES "$<TARGET_FILE_NAME:${target}>")
endfunction()

# The names the install ships in the run folder, listed in its MANIFEST,
# and what an earlier install listed there and this one no longer ships
# removed (cmake/install_manifest.cmake). Called after every install rule
# of the run folder is declared.
function(qk_install_run_manifest)
  get_property(_names GLOBAL PROPERTY _QK_INSTALL_RUN_NAMES)
  list(REMOVE_DUPLICATES _names)
  install(CODE "set(PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
set(RUN_DIR \"${QK_INSTALL_RUN_DIR}\")
set(NAMES \"${_names}\")
include(\"${CMAKE_SOURCE_DIR}/cmake/install_manifest.cmake\")")
endfunction()

function(qk_install_run_files)
  cmake_parse_arguments(PARSE_ARGV 0 A "" "" "FILES;DIRECTORIES")
  foreach(file ${A_FILES})
    get_filename_component(_folder "${file}" DIRECTORY)
    install(FILES "${QK_RUN_DIR}/${file}" DESTINATION "${QK_INSTALL_RUN_DIR}/${_folder}")
    string(REGEX REPLACE "/.*" "" _top "${file}")
    set_property(GLOBAL APPEND PROPERTY _QK_INSTALL_RUN_NAMES "${_top}")
  endforeach()
  foreach(folder ${A_DIRECTORIES})
    install(DIRECTORY "${QK_RUN_DIR}/${folder}" DESTINATION ${QK_INSTALL_RUN_DIR} USE_SOURCE_PERMISSIONS)
    string(REGEX REPLACE "/.*" "" _top "${folder}")
    set_property(GLOBAL APPEND PROPERTY _QK_INSTALL_RUN_NAMES "${_top}")
  endforeach()
endfunction()

function(_qk_setup target)
  if(A_PUBLIC_INCLUDE)
    target_include_directories(${target} PUBLIC ${A_PUBLIC_INCLUDE})
  endif()
  if(A_LINKS)
    target_link_libraries(${target} PUBLIC ${A_LINKS})
  endif()
  if(A_PRIVATE_LINKS)
    target_link_libraries(${target} PRIVATE ${A_PRIVATE_LINKS})
  endif()
  _qk_own_code(${target})
endfunction()

function(qk_shared_library name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;PUBLIC_INCLUDE;LINKS;PRIVATE_LINKS")
  add_library(${name} SHARED ${A_SOURCES})
  _qk_setup(${name})
  _qk_install_candidate(${name} ${A_SOURCES})
endfunction()

function(qk_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;PUBLIC_INCLUDE;LINKS;PRIVATE_LINKS")
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  _qk_setup(${name})
  _qk_install_candidate(${name} ${A_SOURCES})
endfunction()

function(qk_program name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;PUBLIC_INCLUDE;LINKS;PRIVATE_LINKS")
  add_executable(${name} ${A_SOURCES})
  _qk_setup(${name})
  _qk_install_candidate(${name} ${A_SOURCES})
endfunction()

# The environment every test runs in: headless, the development
# environment's start dialog answered "cancel" (an empty application) in
# programs that start the environment without a file, and the sanitizer
# options of the test run (a value the caller already set is kept after
# ours, so it wins). The address sanitizer's defaults that every program
# needs, the leak suppressions of scripts/lsan.supp among them, are compiled
# into each program of that build (cmake/sanitizer_defaults.cpp.in).
set(_QK_TEST_ENVIRONMENT
  "QK_HEADLESS=set:1"
  "QT_QPA_PLATFORM=set:offscreen"
  "QK_START_ANSWER=set:cancel"
  "ASAN_OPTIONS=string_prepend:detect_leaks=1:abort_on_error=0:"
  "UBSAN_OPTIONS=string_prepend:print_stacktrace=1:halt_on_error=1:"
  "TSAN_OPTIONS=string_prepend:halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/scripts/tsan.supp:")

# The compile options of a test program's own sources, which the shared
# precompiled header is made with too. The undefined-behaviour checks guard
# the code under test, which the libraries compile with them; in a test
# program's own sources (test bodies, assertion macros) they cost a third
# of the compile time and check nothing of the system's, so the test
# sources leave them out. AddressSanitizer stays on everywhere, and the
# runtime is linked as before.
function(_qk_test_options target)
  if(QK_SANITIZE STREQUAL "address")
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  target_compile_options(${target} PRIVATE -fPIC)
endfunction()

# The precompiled header of the test programs (see "Precompiled headers").
function(qk_test_headers)
  if(NOT QK_TESTS OR NOT QK_PCH OR NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  add_library(qk_test_headers OBJECT "${CMAKE_SOURCE_DIR}/cmake/test_headers.cpp")
  target_link_libraries(qk_test_headers PRIVATE GTest::gtest)
  target_precompile_headers(qk_test_headers PRIVATE "${CMAKE_SOURCE_DIR}/cmake/test_headers.h")
  _qk_own_code(qk_test_headers)
  _qk_test_options(qk_test_headers)
endfunction()

# Tests named SLOW_* run only in the program's ".slow" entry.
set(_QK_SLOW_FILTER "*.SLOW_*")

# A test program spends QK_TEST_TIMEOUT seconds of an unloaded machine at
# the pace of its waits' time scale (its own watcher, base/testkit's
# program_limit.cpp, ends it); ctest's time-out is the last resort for a
# program that cannot end itself, at the largest factor the time scale
# gives (testkit::kMaxTimeScale) and a minute more.
set(_QK_TEST_LAST_RESORT_FACTOR 16)

# A program's slow entry runs tests of minutes each one after the other
# (twenty runs of a minute, five minutes of a client): it has this many
# times the limit.
set(_QK_SLOW_LIMIT_FACTOR 6)

# Processor slots. scripts/test runs ctest with two slots a core (its
# resource file, as far as the memory holds the jobs): an entry takes two,
# a core's worth, while one labelled "waits" or "desktop" takes one. Those
# programs wait far more than they compute (for the processes, servers and
# X servers they start, for real input, for time steps), so that two of
# them share a core where a computing program has one to itself. ctest
# run without a resource file leaves the slots aside.
set(_QK_SLOTS_COMPUTING 2)
set(_QK_SLOTS_WAITING 1)

# LIMIT: the entry's time limit in seconds (QK_TEST_TIMEOUT unless given).
function(_qk_test_entry entry labels)
  cmake_parse_arguments(PARSE_ARGV 2 E "" "LIMIT" "ENVIRONMENT;COMMAND")
  if(NOT E_LIMIT)
    set(E_LIMIT ${QK_TEST_TIMEOUT})
  endif()
  math(EXPR _last_resort "${E_LIMIT} * ${_QK_TEST_LAST_RESORT_FACTOR} + 60")
  add_test(NAME ${entry} COMMAND ${E_COMMAND} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
  set(_slots ${_QK_SLOTS_COMPUTING})
  if("waits" IN_LIST labels OR "desktop" IN_LIST labels)
    set(_slots ${_QK_SLOTS_WAITING})
  endif()
  set_tests_properties(${entry} PROPERTIES
    LABELS "${labels}"
    RESOURCE_GROUPS "cpu:${_slots}"
    TIMEOUT ${_last_resort}
    ENVIRONMENT_MODIFICATION
      "${_QK_TEST_ENVIRONMENT};QK_TEST_PROGRAM_LIMIT=set:${E_LIMIT};${E_ENVIRONMENT}")
endfunction()

# One test program of a deliverable; its tests carry the deliverable's label
# (ctest -L DELIVERABLE) plus any LABELS given ("slow" and "bench" are left
# out of the default run). SHARDS N splits the default run of a long program
# into N entries test_NAME.1 … test_NAME.N (the test framework's own
# sharding: each entry runs every Nth test), so that no entry comes near the
# time limit on a loaded machine and the parts run side by side.
function(qk_test deliverable name)
  if(NOT QK_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 A "" "SHARDS" "SOURCES;LINKS;LABELS")
  set(target test_${name})
  add_executable(${target} ${A_SOURCES})
  # Every test program has the tests' shared tools (base/testkit: the time
  # scale of the waits, the reaper of the processes a test starts, the
  # watcher of the program's own time limit).
  target_link_libraries(${target} PRIVATE ${A_LINKS} qk_testkit qk_testkit_limit GTest::gtest GTest::gtest_main
    GTest::gmock)
  _qk_own_code(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    UNITY_BUILD_BATCH_SIZE ${QK_UNITY_TEST_BATCH})
  target_compile_definitions(${target} PRIVATE
    QK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    QK_RUN_DIR="${QK_RUN_DIR}")
  _qk_test_options(${target})
  if(TARGET qk_test_headers)
    target_precompile_headers(${target} REUSE_FROM qk_test_headers)
  endif()
  set(labels ${deliverable} ${A_LABELS})
  set(slow_labels ${labels})
  if(NOT "slow" IN_LIST slow_labels)
    list(APPEND slow_labels slow)
  endif()
  if(A_SHARDS AND A_SHARDS GREATER 1)
    math(EXPR _last "${A_SHARDS} - 1")
    foreach(i RANGE ${_last})
      math(EXPR _n "${i} + 1")
      _qk_test_entry(${target}.${_n} "${labels}"
        COMMAND $<TARGET_FILE:${target}> --gtest_filter=-${_QK_SLOW_FILTER}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=set:${A_SHARDS}" "GTEST_SHARD_INDEX=set:${i}")
    endforeach()
  else()
    _qk_test_entry(${target} "${labels}" COMMAND $<TARGET_FILE:${target}> --gtest_filter=-${_QK_SLOW_FILTER})
  endif()
  math(EXPR _slow_limit "${QK_TEST_TIMEOUT} * ${_QK_SLOW_LIMIT_FACTOR}")
  _qk_test_entry(${target}.slow "${slow_labels}" LIMIT ${_slow_limit}
    COMMAND $<TARGET_FILE:${target}> --gtest_filter=${_QK_SLOW_FILTER})
endfunction()

function(qk_benchmark deliverable)
  if(NOT QK_BENCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;LINKS")
  set(target bench_${deliverable})
  add_executable(${target} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/bench/common/bench_main.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/bench/common)
  target_link_libraries(${target} PRIVATE ${A_LINKS} qk_testkit benchmark::benchmark)
  _qk_own_code(${target})
endfunction()

# A deliverable whose sources are src/*.cpp, public headers include/, and
# whose tests are tests/*_test.cpp, built into one test program test_NAME,
# labelled with the deliverable's name. A test file that defines its own
# main() (it starts copies of its program) is built into a program of its
# own instead, tests/foo_test.cpp becoming test_NAME_foo.
# TEST_SHARDS N splits the shared test program's default run (qk_test SHARDS).
#   qk_library_from_folders(NAME [KIND SHARED|MODULE] [LINKS ...] [PRIVATE_LINKS ...] [TEST_LINKS ...]
#                           [TEST_SHARDS N])
function(qk_library_from_folders name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "KIND;TEST_SHARDS" "LINKS;PRIVATE_LINKS;TEST_LINKS")
  if(NOT A_KIND)
    set(A_KIND SHARED)
  endif()
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT _src)
    message(STATUS "${name}: no sources yet")
    return()
  endif()
  if(A_KIND STREQUAL "MODULE")
    qk_plugin(${name} SOURCES ${_src} PUBLIC_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/include
      LINKS ${A_LINKS} PRIVATE_LINKS ${A_PRIVATE_LINKS})
  else()
    qk_shared_library(${name} SOURCES ${_src} PUBLIC_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/include
      LINKS ${A_LINKS} PRIVATE_LINKS ${A_PRIVATE_LINKS})
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  set(_shared)
  foreach(t ${_tests})
    file(STRINGS ${t} _main REGEX "^int main\\(")
    if(_main)
      get_filename_component(stem ${t} NAME_WE)
      string(REGEX REPLACE "_test$" "" stem ${stem})
      qk_test(${name} ${name}_${stem} SOURCES ${t} LINKS ${name} ${A_TEST_LINKS})
    else()
      list(APPEND _shared ${t})
    endif()
  endforeach()
  if(_shared)
    qk_test(${name} ${name} SOURCES ${_shared} LINKS ${name} ${A_TEST_LINKS} SHARDS ${A_TEST_SHARDS})
  endif()
endfunction()
