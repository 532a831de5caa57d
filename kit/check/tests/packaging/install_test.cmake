# Installs the build into an empty prefix with cmake --install, as someone
# installing by hand does, and fails unless exactly the files EXPECT lists
# (paths in the prefix) land there, naming those missing and those extra.
#   cmake -DBUILD=dir -DPREFIX=dir "-DOPTIONS=--component ..." "-DEXPECT=path;path" -P install_test.cmake
separate_arguments(options UNIX_COMMAND "${OPTIONS}")
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} ${options}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} --prefix ${PREFIX} ${OPTIONS} failed:\n${output}")
endif()
file(GLOB_RECURSE landed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
set(missing ${EXPECT})
list(REMOVE_ITEM missing ${landed})
set(extra ${landed})
list(REMOVE_ITEM extra ${EXPECT})
if(missing OR extra)
  foreach(list missing extra)
    if(NOT ${list})
      set(${list} "(none)")
    endif()
    list(JOIN ${list} "\n  " ${list})
  endforeach()
  message(FATAL_ERROR "cmake --install ${OPTIONS} into ${PREFIX}:\nmissing:\n  ${missing}\nnot expected:\n  ${extra}")
endif()
file(REMOVE_RECURSE ${PREFIX})
