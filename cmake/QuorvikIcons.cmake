# Icons drawn as PNG files in the source tree, embedded as icon resources
# (type 4192) of a library, which finds them with vgr::ResIconNum:
#
#   qk_embed_icons(TARGET ID file.png [ID file.png ...])
#
# Paths are relative to the calling folder. The icon converter qk_iconc
# (platform/views/tools) writes one generated source per target.

function(qk_embed_icons target)
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR odd "${n} % 2")
  if(n EQUAL 0 OR odd)
    message(FATAL_ERROR "qk_embed_icons(${target}): expected ID file pairs")
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_icons.cpp")
  set(pairs)
  set(deps)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} id)
    list(GET args ${j} file)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND pairs "${id}=${file}")
    list(APPEND deps "${file}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=report_bugs=0 QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:qk_iconc> "${out}" ${pairs}
    DEPENDS qk_iconc ${deps}
    COMMENT "Embedding icons of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()

# Icons drawn as PNG files, compiled into a library's data as single icons
# (".NIC" records), black and white (bw) or of 16 colours (16c), which the
# library announces to vgr (views/vicon_records.h) when it loads:
#
#   qk_embed_single_icons(TARGET NAMESPACE TABLE KIND file.png [KIND file.png ...])
#
# The generated source defines NAMESPACE::TABLE (the records' addresses)
# and NAMESPACE::TABLESize (their sizes) in the order given.
function(qk_embed_single_icons target ns table)
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR odd "${n} % 2")
  if(n EQUAL 0 OR odd)
    message(FATAL_ERROR "qk_embed_single_icons(${target}): expected KIND file pairs")
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_single_icons.cpp")
  set(pairs)
  set(deps)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} kind)
    list(GET args ${j} file)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND pairs "${kind}=${file}")
    list(APPEND deps "${file}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=report_bugs=0 QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:qk_iconc> --nic "${out}" ${ns} ${table} ${pairs}
    DEPENDS qk_iconc ${deps}
    COMMENT "Compiling single icons of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
