# project.h, the one header the test side reads the project's names and the
# build's programs, tools and paths from, in place of compile definitions:
#   test_setting(NAME VALUE...)  NAME, a string macro (VALUE's items joined by
#                                ";"), in project.h of this build; parts may
#                                set one NAME alike, never differently
#   write_test_settings()        writes project.h into the build's generated/,
#                                which target test-settings puts on the include path
# A setting that the configuration does not make (no Windows zip, say) is not
# defined at all. Values may hold generator expressions.
function(test_setting name)
  list(JOIN ARGN ";" value)
  get_property(earlier GLOBAL PROPERTY game_test_setting_${name} SET)
  if(earlier)
    get_property(earlier GLOBAL PROPERTY game_test_setting_${name})
    if(NOT earlier STREQUAL value)
      message(FATAL_ERROR "test_setting(${name}): set to \"${earlier}\" already, not \"${value}\"")
    endif()
    return()
  endif()
  set_property(GLOBAL PROPERTY game_test_setting_${name} "${value}")
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  set_property(GLOBAL APPEND_STRING PROPERTY game_test_settings "#define ${name} \"${value}\"\n")
endfunction()

function(write_test_settings)
  set(header "// The project's names and the build's programs, tools and paths, for the\n")
  string(APPEND header "// tests: written by CMake (cmake/TestSettings.cmake) from cmake/Identity.cmake\n")
  string(APPEND header "// and the configuration. Do not edit.\n#pragma once\n\n#include <string>\n\n")
  string(APPEND header "namespace project {\n\n")
  foreach(field NAME TITLE ID VERSION DESCRIPTION PUBLISHER CONTACT HOMEPAGE)
    string(TOLOWER ${field} constant)
    string(REPLACE "\"" "\\\"" value "${GAME_${field}}")
    string(APPEND header "inline const std::string ${constant} = \"${value}\";\n")
  endforeach()
  string(APPEND header "inline constexpr int versionMajor = ${PROJECT_VERSION_MAJOR};\n")
  string(APPEND header "inline constexpr int versionMinor = ${PROJECT_VERSION_MINOR};\n")
  string(APPEND header "inline constexpr int versionPatch = ${PROJECT_VERSION_PATCH};\n")
  string(APPEND header "\n}  // namespace project\n\n")
  get_property(settings GLOBAL PROPERTY game_test_settings)
  string(APPEND header "${settings}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/project.h CONTENT "${header}")
endfunction()

add_library(test-settings INTERFACE)
target_include_directories(test-settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
