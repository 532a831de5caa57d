# The reading of the game's identity (game/Identity.cmake), for the build
# (included by the root CMakeLists.txt) and for the scripts (cmake -P this
# file prints NAME=value lines: script/lib.sh). It refuses a title that a
# window or the Windows build cannot show as written.
get_filename_component(GAME_IDENTITY ${CMAKE_CURRENT_LIST_DIR}/../../../game/Identity.cmake ABSOLUTE)
include(${GAME_IDENTITY})

# The window's title is shown as written in the letters freeglut hands on
# as they are: X's STRING, which window managers read as Latin-1, and
# Windows' ANSI CreateWindow, whose code page 1252 has Latin-1's letters.
# main.cpp's copy is written into the program in Latin-1 (Latin1Text.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/Latin1Text.cmake)
string(ASCII 1 first_control)
string(ASCII 31 last_control)
string(ASCII 127 delete)
if(GAME_TITLE MATCHES "[${first_control}-${last_control}${delete}]")
  message(FATAL_ERROR "The title \"${GAME_TITLE}\" (GAME_TITLE in game/Identity.cmake) holds a control character "
                      "(a tab or a line break), which no window's title shows. Write it on one line.")
endif()
latin1_fault("${GAME_TITLE}" fault)
if(fault)
  message(FATAL_ERROR "The title \"${GAME_TITLE}\" (GAME_TITLE in game/Identity.cmake) ${fault}: the window "
                      "could not show it as written. Write it in those letters, here and in main.cpp.")
endif()

# It names the Windows install folder, the Start-menu entry and the
# installer, whose names cannot hold \ / : * ? " < > | nor end in a dot or
# a space, and whose script (NSIS) reads a $ as its own; CPack takes the
# Start-menu entry in a list, which a ; splits. Everywhere else it is
# escaped where it goes (C strings, XML, HTML, desktop entries, troff).
string(REGEX MATCH "[\\/:*?\"<>|$;]|[. ]$" unsafe "${GAME_TITLE}")
if(NOT unsafe STREQUAL "")
  if(unsafe STREQUAL " " OR unsafe STREQUAL ".")
    set(unsafe "a trailing \"${unsafe}\"")
  else()
    set(unsafe "\"${unsafe}\"")
  endif()
  message(FATAL_ERROR "The title \"${GAME_TITLE}\" (GAME_TITLE in game/Identity.cmake) holds ${unsafe}, which "
                      "the Windows build cannot take: the title names the install folder and the Start-menu entry, "
                      "whose names hold none of \\ / : * ? \" < > | and end in no dot or space, and its installer's "
                      "script reads a $ as its own, and a ; splits its Start-menu entry in two. Write the title without them, "
                      "here and in main.cpp.")
endif()

string(REGEX REPLACE "^(The|A|An) " "" GAME_SUMMARY "${GAME_DESCRIPTION}")

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  # cmake -P kit/ship/cmake/Identity.cmake: NAME=value lines, for the scripts.
  foreach(field NAME TITLE ID VERSION DESCRIPTION SUMMARY PUBLISHER CONTACT HOMEPAGE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${field}=${GAME_${field}}")
  endforeach()
endif()
