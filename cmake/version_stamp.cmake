# Writes the version record of a build (see QuorvikVersion.cmake):
#   cmake -DSOURCE_DIR=... -DVERSION=... -DSOURCE_OUT=... -DFILE_OUT=... -P version_stamp.cmake
set(commit unknown)
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse HEAD RESULT_VARIABLE rc OUTPUT_VARIABLE head
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND head MATCHES "^[0-9a-f]+$")
    set(commit ${head})
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                    RESULT_VARIABLE rc OUTPUT_VARIABLE changes ERROR_QUIET)
    if(rc EQUAL 0 AND NOT changes STREQUAL "")
      string(APPEND commit "+changes")
    endif()
  endif()
endif()

function(write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

write_if_changed(${FILE_OUT} "Quorvik Lab ${VERSION}\ncommit ${commit}\n")
write_if_changed(${SOURCE_OUT} "// Written by cmake/version_stamp.cmake at each build.
#include \"qk_version/version.h\"

namespace qk_version {

const char kVersion[] = \"${VERSION}\";
const char kCommit[] = \"${commit}\";

}  // namespace qk_version
")
