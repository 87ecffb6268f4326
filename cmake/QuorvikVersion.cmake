# The version and commit a tree was built from. Each build runs
# cmake/version_stamp.cmake, which writes the run directory's file VERSION
# ("Quorvik Lab <version>" and "commit <hash>", the hash followed by
# "+changes" when the clone held changes not committed, "unknown" without a
# clone) and the source of the library qk_version, which the programs
# print with --version; both are rewritten only when their text changes, so
# a build of the same commit compiles and links nothing again. VERSION is
# installed with the tree (DIR/bin/VERSION).
set(QK_VERSION_SOURCE "${CMAKE_BINARY_DIR}/version/version.cpp")
add_custom_target(qk_version_stamp
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DSOURCE_OUT=${QK_VERSION_SOURCE} -DFILE_OUT=${QK_RUN_DIR}/VERSION
          -P ${CMAKE_SOURCE_DIR}/cmake/version_stamp.cmake
  BYPRODUCTS ${QK_VERSION_SOURCE} ${QK_RUN_DIR}/VERSION
  COMMENT "Recording the version and commit"
  VERBATIM)
add_library(qk_version STATIC ${QK_VERSION_SOURCE})
target_include_directories(qk_version PUBLIC ${CMAKE_SOURCE_DIR}/cmake/version/include)
add_dependencies(qk_version qk_version_stamp)
qk_install_run_files(FILES VERSION)
