# Included right after project() (CMAKE_PROJECT_INCLUDE) by the
# installer tests' build of an older version: the same tree, versioned
# OLDER_VERSION, lower than the project's.
if(NOT OLDER_VERSION VERSION_LESS PROJECT_VERSION)
  message(FATAL_ERROR "OLDER_VERSION ${OLDER_VERSION} is not older than ${PROJECT_VERSION}")
endif()
string(REPLACE "." ";" parts ${OLDER_VERSION})
foreach(prefix PROJECT CMAKE_PROJECT ${PROJECT_NAME})
  set(${prefix}_VERSION ${OLDER_VERSION})
  foreach(part MAJOR MINOR PATCH)
    list(POP_FRONT parts number)
    set(${prefix}_VERSION_${part} ${number})
    list(APPEND parts ${number})
  endforeach()
endforeach()
