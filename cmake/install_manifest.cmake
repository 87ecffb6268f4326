# Run by `cmake --install` after the tree's files are in place (see
# "Installing" in QuorvikTargets.cmake): NAMES are the names this install
# ships in the run folder RUN_DIR of the prefix PREFIX. A name that the
# folder's MANIFEST of the install before listed, and this install does not
# ship, is removed, so that no program, library or plug-in of an older
# version stays beside the new ones (the hosts load every plug-in they find
# there). Only names the earlier install listed go: a file someone else put
# into the folder stays. A staged install (DESTDIR) removes nothing. Then
# MANIFEST lists this install's names.
set(_bin "$ENV{DESTDIR}${PREFIX}/${RUN_DIR}")
set(_manifest "${_bin}/MANIFEST")
if(EXISTS "${_manifest}" AND "$ENV{DESTDIR}" STREQUAL "")
  file(STRINGS "${_manifest}" _old)
  foreach(_name IN LISTS _old)
    # A plain name of the folder, never a path out of it.
    if(_name STREQUAL "" OR _name MATCHES "[/\\\\]" OR _name STREQUAL "." OR _name STREQUAL ".."
       OR _name STREQUAL "MANIFEST")
      continue()
    endif()
    list(FIND NAMES "${_name}" _shipped)
    if(_shipped EQUAL -1 AND (EXISTS "${_bin}/${_name}" OR IS_SYMLINK "${_bin}/${_name}"))
      message(STATUS "Removing what this version no longer ships: ${_bin}/${_name}")
      file(REMOVE_RECURSE "${_bin}/${_name}")
    endif()
  endforeach()
endif()
list(JOIN NAMES "\n" _text)
file(WRITE "${_manifest}" "${_text}\n")
