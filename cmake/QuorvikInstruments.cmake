# Instrument libraries (plug-ins the instrument manager loads by name).
#
#   qk_instrument_library(TARGET)
#
# A host reads the class map instr.ini of the run directory and scans the
# run directory only when the map is missing or unusable, so a map written
# before a library was built never names it. Building (linking) an
# instrument library therefore removes the run directory's map; the next
# host start scans and writes it anew.
include_guard(GLOBAL)

function(qk_instrument_library target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E rm -f "${QK_RUN_DIR}/instr.ini"
    COMMENT "Removing the class map of the run directory (${target} was built)"
    VERBATIM)
endfunction()
