# The registration of the shipped drivers, by the release build and by the
# install (qk_install_driver_registration, which sets REGSVR and DRIVERS
# and includes this file):
#   cmake -DREGSVR=<qk_regsvr> -DDRIVERS=<library;...> -P register_drivers.cmake
# A registration that fails (a user who may not write the machine's
# registry store) is reported and does not stop the build or the install.
execute_process(COMMAND ${REGSVR} ${DRIVERS} RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(STATUS "The shipped drivers are not registered: "
    "the driver description command shows the drivers' overview instead of their pages")
endif()
