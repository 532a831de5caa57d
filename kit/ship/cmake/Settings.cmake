# The build's settings for the code, in place of compile definitions, each
# owned by the folder whose CMake writes it:
#   setting(NAME VALUE...)  NAME, a string macro (VALUE's items joined by ";"),
#                           in <folder>_settings.h, the header of the folder
#                           that calls it (kit/check/harness/: harness_settings.h; the
#                           root CMakeLists.txt: project_settings.h); one
#                           NAME is set once, or again alike, never differently
#   settings_of_this_folder(OUT)  OUT: the calling folder's target <folder>-settings
#   write_settings()        writes each folder's header into the build's
#                           generated/<folder>/, which target <folder>-settings
#                           puts on the include path; and project.h, the
#                           project's names from game/Identity.cmake (target project-names)
# A setting that the configuration does not make (no Windows zip, say) is not
# defined at all. Values may hold generator expressions.
function(settings_owner out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  # A folder of the kit's rooms (kit/check/harness/, kit/bench/) by its own name.
  string(REGEX REPLACE "^kit/(check/|ship/)?" "" folder "${folder}")
  string(REGEX REPLACE "/.*" "" owner "${folder}")
  if(NOT owner)
    set(owner project)
  endif()
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

function(settings_of_this_folder out)
  settings_owner(owner)
  set(${out} ${owner}-settings PARENT_SCOPE)
endfunction()

function(setting name)
  settings_owner(owner)
  list(JOIN ARGN ";" value)
  get_property(earlier GLOBAL PROPERTY game_setting_${name} SET)
  if(earlier)
    get_property(earlier GLOBAL PROPERTY game_setting_${name})
    if(NOT earlier STREQUAL value)
      message(FATAL_ERROR "setting(${name}): set to \"${earlier}\" already, not \"${value}\"")
    endif()
    return()
  endif()
  set_property(GLOBAL PROPERTY game_setting_${name} "${value}")
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  set_property(GLOBAL APPEND PROPERTY game_setting_owners ${owner})
  set_property(GLOBAL APPEND_STRING PROPERTY game_settings_${owner} "#define ${name} \"${value}\"\n")
endfunction()

function(write_settings)
  set(header "// The project's names, for the harness's users and the tests: written by\n")
  string(APPEND header "// CMake (kit/ship/cmake/Settings.cmake) from game/Identity.cmake. Do not edit.\n")
  string(APPEND header "#pragma once\n\n#include <string>\n\nnamespace project {\n\n")
  foreach(field NAME TITLE ID VERSION DESCRIPTION PUBLISHER CONTACT HOMEPAGE)
    string(TOLOWER ${field} constant)
    string(REPLACE "\"" "\\\"" value "${GAME_${field}}")
    string(APPEND header "inline const std::string ${constant} = \"${value}\";\n")
  endforeach()
  string(APPEND header "inline constexpr int versionMajor = ${PROJECT_VERSION_MAJOR};\n")
  string(APPEND header "inline constexpr int versionMinor = ${PROJECT_VERSION_MINOR};\n")
  string(APPEND header "inline constexpr int versionPatch = ${PROJECT_VERSION_PATCH};\n")
  string(APPEND header "\n}  // namespace project\n")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/project/project.h CONTENT "${header}")
  add_library(project-names INTERFACE)
  target_include_directories(project-names INTERFACE ${CMAKE_BINARY_DIR}/generated/project)

  get_property(owners GLOBAL PROPERTY game_setting_owners)
  list(REMOVE_DUPLICATES owners)
  foreach(owner IN LISTS owners)
    set(folder "${owner}/")
    set(files "${owner}/'s CMake files")
    if(owner STREQUAL "project")
      set(folder "the project")
      set(files "the root CMakeLists.txt")
    endif()
    set(header "// The build's settings for ${folder}: its programs, tools and paths, written by\n")
    string(APPEND header "// CMake (kit/ship/cmake/Settings.cmake) from ${files}. Do not edit.\n#pragma once\n\n")
    get_property(settings GLOBAL PROPERTY game_settings_${owner})
    string(APPEND header "${settings}")
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/${owner}/${owner}_settings.h CONTENT "${header}")
    add_library(${owner}-settings INTERFACE)
    target_include_directories(${owner}-settings INTERFACE ${CMAKE_BINARY_DIR}/generated/${owner})
  endforeach()
endfunction()
