# The release build's registration of the shipped drivers:
#   cmake -DREGSVR=<qk_regsvr> -DDRIVERS=<library;...> -P register_drivers.cmake
# A registration that fails (a user who may not write the machine's
# registry store) is reported and does not stop the build.
execute_process(COMMAND ${REGSVR} ${DRIVERS} RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(STATUS "The shipped drivers are not registered: "
    "the driver description command shows the drivers' overview instead of their pages")
endif()
