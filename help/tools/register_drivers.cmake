# The registration of the shipped drivers, by the release build and by the
# install (qk_install_driver_registration, which sets REGSVR, DRIVERS and
# INTO and includes this file):
#   cmake -DREGSVR=<qk_regsvr> -DDRIVERS=<library;...> -DINTO=tree|machine -P register_drivers.cmake
# INTO tree (the build) writes the run directory's own registration, which
# only the programs of that run directory read, so that a build never
# changes what another tree or an install uses; INTO machine (the install)
# writes the machine's registry store of whoever runs it. A registration
# that fails (a user who may not write the store) is reported and does not
# stop the build or the install.
if(INTO STREQUAL "tree")
  set(_options --tree)
elseif(INTO STREQUAL "machine")
  set(_options)
else()
  message(FATAL_ERROR "register_drivers.cmake: INTO is tree or machine, not '${INTO}'")
endif()
execute_process(COMMAND ${REGSVR} ${_options} ${DRIVERS} RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(STATUS "The shipped drivers are not registered: "
    "the driver description command shows the drivers' overview instead of their pages")
endif()
