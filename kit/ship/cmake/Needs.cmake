# What a part of the build needs beyond the program, each need written
# FOUND_VARIABLE|what|Debian package.
#   missing_needs(OUT need...)    OUT: "what (Debian: package), ..." for each need not found, or empty
#   build_only_with(PART need...) leaves the calling CMakeLists.txt, saying what to install, unless every
#                                 need is found; fails instead when GAME_REQUIRE_TESTS asks for the part
include(${CMAKE_CURRENT_LIST_DIR}/Rows.cmake)

function(missing_needs out)
  set(missing "")
  foreach(need ${ARGN})
    row_fields("${need}" found what package)
    if(NOT ${found})
      list(APPEND missing "${what} (Debian: ${package})")
    endif()
  endforeach()
  list(JOIN missing ", " missing)
  set(${out} "${missing}" PARENT_SCOPE)
endfunction()

# A macro, so that its return() leaves the calling file.
macro(build_only_with part)
  missing_needs(missing ${ARGN})
  if(missing)
    if(GAME_REQUIRE_TESTS)
      message(FATAL_ERROR "Not found for the ${part}: ${missing}. Install the packages named, or configure with -DBUILD_TESTING=OFF.")
    endif()
    message(STATUS "The ${part} left out: not found: ${missing}. Install the packages named to build the ${part}.")
    return()
  endif()
endmacro()
