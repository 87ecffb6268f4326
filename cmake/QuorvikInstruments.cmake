# Instrument libraries (plug-ins the instrument manager loads by name).
#
#   qk_instrument_library(TARGET)
#
# A host reads the class map instr.ini of the run directory and scans the
# run directory only when the map is missing or unusable, so a map written
# before a library was built never names it. Building (linking) an
# instrument library therefore removes the run directory's map; the next
# host start scans and writes it anew. The libraries are listed in the
# global property QK_INSTRUMENT_LIBRARIES.
include_guard(GLOBAL)

function(qk_instrument_library target)
  # The help tree's class pages are written from the built libraries.
  set_property(GLOBAL APPEND PROPERTY QK_INSTRUMENT_LIBRARIES ${target})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E rm -f "${QK_RUN_DIR}/instr.ini"
    COMMENT "Removing the class map of the run directory (${target} was built)"
    VERBATIM)
endfunction()

# A driver that ships:
#
#   qk_shipped_driver(TARGET)
#
# The driver's library gets the self-registration entries of
# drivers/drvreg (its component section with its documentation reference),
# the help tree a page for it (help/driver/<name>.htm written by hand, in
# the main help as driver/<name>.htm), and the release build registers it
# for its own run directory, the install for the machine.
# The drivers are listed in the global property QK_SHIPPED_DRIVERS.
function(qk_shipped_driver target)
  set_property(GLOBAL APPEND PROPERTY QK_SHIPPED_DRIVERS ${target})
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:drvreg_entries>)
  target_link_libraries(${target} PRIVATE drvreg)
endfunction()

# The install's last step (called by the top-level CMakeLists.txt after the
# run directory's rules): the installed qk_regsvr registers the installed
# shipped drivers, so that their component sections name the installed
# tree. It writes the machine registry store of whoever installs (the
# release build registers only for its own run directory), and a
# registration that fails is reported and does not stop the install. A staged install (DESTDIR set)
# registers nothing: its tree does not yet lie where it will run.
function(qk_install_driver_registration)
  get_property(_drivers GLOBAL PROPERTY QK_SHIPPED_DRIVERS)
  if(NOT _drivers OR NOT TARGET qk_regsvr)
    return()
  endif()
  set(_files)
  foreach(_driver ${_drivers})
    string(APPEND _files "\${CMAKE_INSTALL_PREFIX}/${QK_INSTALL_RUN_DIR}/$<TARGET_FILE_NAME:${_driver}>;")
  endforeach()
  install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      set(REGSVR \"\${CMAKE_INSTALL_PREFIX}/${QK_INSTALL_RUN_DIR}/$<TARGET_FILE_NAME:qk_regsvr>\")
      set(DRIVERS \"${_files}\")
      set(INTO machine)
      include(\"${CMAKE_SOURCE_DIR}/help/tools/register_drivers.cmake\")
    else()
      message(STATUS \"A staged install registers no drivers: run qk_regsvr of the tree where it runs\")
    endif()")
endfunction()

# A small instrument library on the shared frame (instruments/frame):
#
#   qk_frame_library(NAME [LINKS ...])
#
# A MODULE NAME.so in the run directory, built from the module folders of
# the calling folder (each with src/*.cpp and include/), linked with the
# frame's exports and qk_main, that removes the run directory's map when it
# is built. References inside the library bind to its own definitions, so
# libraries of the same frame loaded side by side never reach each
# other's, and it can be unloaded (it holds no unique symbols). The tests
# of the folders (tests/ and */tests/, *_test.cpp) run in one
# program test_NAME labelled NAME, with the frame's shared tests, the
# test host of the basic instruments, the library's own tests/ folder and
# the golden helper of views on its include path. The library's
# entry point (its attach and detach) is added by the caller after its
# icons, with qk_frame_library_entry(NAME FILE).
function(qk_frame_library name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "LINKS")
  file(GLOB _dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _dirs)
  set(_sources)
  set(_includes)
  set(_tests)
  foreach(dir ${_dirs})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    file(GLOB _src CONFIGURE_DEPENDS ${dir}/src/*.cpp)
    list(APPEND _sources ${_src})
    if(IS_DIRECTORY ${dir}/include)
      list(APPEND _includes ${dir}/include)
    endif()
    file(GLOB _t CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
    list(APPEND _tests ${_t})
  endforeach()
  file(GLOB _t CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  list(APPEND _tests ${_t})
  qk_plugin(${name} SOURCES ${_sources} PUBLIC_INCLUDE ${_includes} LINKS vi_frame qk_main ${A_LINKS})
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
  # Objects that templates and inline variables share (the CP1250 records
  # among them) stay ordinary weak symbols: a library that defines or binds
  # a unique symbol can never be unloaded (the option is GCC's; clang makes
  # no unique symbols).
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  qk_instrument_library(${name})
  if(QK_TESTS AND _tests)
    qk_test(${name} ${name} SOURCES ${_tests} LINKS qk_main qk5run_host)
    target_include_directories(test_${name} PRIVATE ${_includes}
      ${CMAKE_SOURCE_DIR}/instruments/frame/include ${CMAKE_SOURCE_DIR}/instruments/frame/tests
      ${CMAKE_SOURCE_DIR}/instruments/vi_basic/tests ${CMAKE_CURRENT_SOURCE_DIR}/tests
      ${CMAKE_SOURCE_DIR}/platform/views/tests)
    target_compile_definitions(test_${name} PRIVATE QK_FRAME_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/instruments/frame/tests/data")
    # The tests load the built libraries by name from the run directory.
    add_dependencies(test_${name} ${name} vi_basic)
  endif()
endfunction()

function(qk_frame_library_entry name file)
  target_sources(${name} PRIVATE ${file})
  qk_compile_alone(${file}
    BECAUSE "the library's entry object must be made after its generated icon table's, which link order decides")
endfunction()

# The fuzz targets of a frame library (tests/fuzz of the calling folder, see
# qk_fuzz_targets): linked with the core and the run's module services, the
# library's headers and the frame's on their include path, made after the
# library they load.
function(qk_frame_fuzz_targets name)
  qk_fuzz_targets(${name} LINKS qk_main qk5run_host)
  get_target_property(_includes ${name} INTERFACE_INCLUDE_DIRECTORIES)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
  set(_targets)
  if(QK_FUZZ)
    foreach(src ${_sources})
      get_filename_component(stem ${src} NAME_WE)
      string(REGEX REPLACE "_fuzz$" "" stem ${stem})
      list(APPEND _targets fuzz_${stem})
    endforeach()
  elseif(QK_TESTS AND _sources)
    set(_targets test_${name}_fuzz_replay)
  endif()
  foreach(t ${_targets})
    # The test host of the basic instruments (a target may run an
    # application on it), with the map of the calling folder's test data.
    target_include_directories(${t} PRIVATE ${_includes} ${CMAKE_SOURCE_DIR}/instruments/frame/include
      ${CMAKE_SOURCE_DIR}/instruments/frame/tests ${CMAKE_SOURCE_DIR}/instruments/vi_basic/tests)
    if(QK_FUZZ)
      target_compile_definitions(${t} PRIVATE QK_RUN_DIR="${QK_RUN_DIR}"
        QK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      # A target reaches classes of the library it loads, whose type
      # information it does not link: no dynamic type checks of them.
      target_compile_options(${t} PRIVATE -fno-sanitize=vptr)
    endif()
    add_dependencies(${t} ${name} vi_basic)
  endforeach()
endfunction()
