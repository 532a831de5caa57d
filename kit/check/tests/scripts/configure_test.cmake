# Configures the project in a scratch directory with some dependencies hidden
# and checks the outcome: either configuring fails with a message naming the
# package to install, or it succeeds, says so, and the program builds.
#   cmake -DSOURCE=dir -DWORK=dir -DPROGRAM=target "-DOPTIONS=-D... -D..." (quoted as in a shell) -DOUTCOME=fails|builds -DEXPECT=text
#         -P configure_test.cmake
separate_arguments(options UNIX_COMMAND "${OPTIONS}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} ${options}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(OUTCOME STREQUAL "builds" AND status EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target ${PROGRAM}
                  RESULT_VARIABLE status OUTPUT_VARIABLE build_output ERROR_VARIABLE build_output)
  if(NOT status EQUAL 0)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "configured, but ${PROGRAM} did not build:\n${build_output}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK})
if(OUTCOME STREQUAL "fails" AND status EQUAL 0)
  message(FATAL_ERROR "configuring succeeded with ${OPTIONS}")
elseif(OUTCOME STREQUAL "builds" AND NOT status EQUAL 0)
  message(FATAL_ERROR "configuring failed with ${OPTIONS}:\n${errors}")
endif()
# CMake wraps a message's lines at spaces.
string(REGEX REPLACE "[ \n]+" " " said "${output}${errors}")
string(REGEX REPLACE "[ \n]+" " " expected "${EXPECT}")
string(FIND "${said}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "configuring did not say \"${EXPECT}\":\n${output}${errors}")
endif()
