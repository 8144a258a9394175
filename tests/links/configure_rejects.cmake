# Configures the project in a scratch directory with one bad link build setting and expects
# the configure step to stop with a message that names the setting and its value.
#   cmake -DSOURCE=<project> -DSCRATCH=<dir> -DGENERATOR=<gen> -DCOMPILER=<c++>
#         -DSETTING=<name> -DVALUE=<bad value> -P configure_rejects.cmake
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${SCRATCH}" -G "${GENERATOR}"
          "-DCMAKE_CXX_COMPILER=${COMPILER}" -DSCREENS_BUILD_TESTS=OFF -DSCREENS_BUILD_APP=OFF
          "-D${SETTING}=${VALUE}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
file(REMOVE_RECURSE "${SCRATCH}")
if(result EQUAL 0)
  message(FATAL_ERROR "configuring with ${SETTING}=${VALUE} went through; it must stop")
endif()
string(FIND "${out}${err}" "${SETTING} is \"${VALUE}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "configuring with ${SETTING}=${VALUE} stopped, but without naming the setting "
                      "and its value:\n${out}${err}")
endif()
