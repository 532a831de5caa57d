# Configures the project in a scratch directory with one dependency hidden and
# checks that configuring fails with a message that names the package to install.
#   cmake -DSOURCE=dir -DWORK=dir -DHIDE=Package -DEXPECT=text -P configure_test.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_${HIDE}=ON
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(REMOVE_RECURSE ${WORK})
if(status EQUAL 0)
  message(FATAL_ERROR "configuring succeeded with ${HIDE} hidden")
endif()
string(FIND "${errors}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "configuring failed, but not with \"${EXPECT}\":\n${errors}")
endif()
