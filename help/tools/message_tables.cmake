# The message tables of the core, as a list the help generator compiles
# in: every record that the headers of qk_err_ (the status codes' texts
# and the compile, runtime and user-interface messages) and of qk_proc_
# (the procedure language's) declare, one line each:
#   QK_HELP_MESSAGE(namespace, name)  or  QK_HELP_STATUS(name, code)
# the second for a text of a status code that qk_err/codes.h names.
#
#   qk_help_message_tables(OUTPUT)
function(qk_help_message_tables output)
  set(_root ${CMAKE_SOURCE_DIR}/core/qk_main)
  set(_tables "qk_err_|${_root}/qk_err/include/qk_err/messages.h" "qk_proc_|${_root}/qk_proc/include/qk_proc/messages.h")
  file(READ ${_root}/qk_err/include/qk_err/codes.h _codes)
  set(_lines "// Written by help/tools/message_tables.cmake from the message headers.\n")
  foreach(_table ${_tables})
    string(REPLACE "|" ";" _parts ${_table})
    list(GET _parts 0 _namespace)
    list(GET _parts 1 _header)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_header})
    file(STRINGS ${_header} _declarations REGEX "^extern const char \\(&_[A-Za-z0-9_]+\\)")
    foreach(_declaration ${_declarations})
      string(REGEX REPLACE "^extern const char \\(&(_[A-Za-z0-9_]+)\\).*" "\\1" _name "${_declaration}")
      string(SUBSTRING ${_name} 1 -1 _code)
      if(_namespace STREQUAL "qk_err_" AND _codes MATCHES "constexpr qk::DWORD ${_code} =")
        string(APPEND _lines "QK_HELP_STATUS(${_name}, qk_err::${_code})\n")
      else()
        string(APPEND _lines "QK_HELP_MESSAGE(${_namespace}, ${_name})\n")
      endif()
    endforeach()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_root}/qk_err/include/qk_err/codes.h)
  file(CONFIGURE OUTPUT ${output} CONTENT "${_lines}" @ONLY)
endfunction()
