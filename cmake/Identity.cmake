# The game's identity, written once: every name the program, its packages and
# its listings carry is made from these, and the tests read them from the
# header the build generates (project.h). Making the project your game's is
# changing them here and the window's title in main.cpp (docs/changing.md).
# Also read in script mode by the scripts (script/lib.sh).

# The program's name: the binary, the Debian package, the file names of the
# zip and the installer, the manual page, the icon and the desktop entry.
# Lower case letters, digits and '-', as Debian's package names are.
set(GAME_NAME game-menu)
# The name players see: the window's title (main.cpp writes the same), the
# listings' name, the Start-menu entry and "Apps & features".
set(GAME_TITLE "Game Menu")
# Reverse-DNS, for the AppStream listing and the Windows manifest: a domain
# you own, or io.github.<user>.<Name> for a project on GitHub.
set(GAME_ID org.example.gamemenu)
set(GAME_VERSION 0.1.0)
# What it is, in a line: the listing's summary, the readme's first words
# and, without a leading article, the Debian package's summary and the manual
# page's NAME line (GAME_SUMMARY).
set(GAME_DESCRIPTION "The main-menu window of a game")
set(GAME_PUBLISHER "The Game Menu developers")
set(GAME_CONTACT game-menu@example.org)
set(GAME_HOMEPAGE https://example.org/game-menu)

# The window's title is shown as written in the letters freeglut hands on
# as they are: X's STRING, which window managers read as Latin-1, and
# Windows' ANSI CreateWindow, whose code page 1252 has Latin-1's letters.
# main.cpp's copy is written into the program in Latin-1 (Latin1Text.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/Latin1Text.cmake)
string(ASCII 1 first_control)
string(ASCII 31 last_control)
string(ASCII 127 delete)
if(GAME_TITLE MATCHES "[${first_control}-${last_control}${delete}]")
  message(FATAL_ERROR "The title \"${GAME_TITLE}\" (GAME_TITLE in cmake/Identity.cmake) holds a control character "
                      "(a tab or a line break), which no window's title shows. Write it on one line.")
endif()
latin1_fault("${GAME_TITLE}" fault)
if(fault)
  message(FATAL_ERROR "The title \"${GAME_TITLE}\" (GAME_TITLE in cmake/Identity.cmake) ${fault}: the window "
                      "could not show it as written. Write it in those letters, here and in main.cpp.")
endif()

# It names the Windows install folder, the Start-menu entry and the
# installer, whose names cannot hold \ / : * ? " < > | nor end in a dot or
# a space, and whose script (NSIS) reads a $ as its own; everywhere else it
# is escaped where it goes (C strings, XML, HTML, desktop entries, troff).
string(REGEX MATCH "[\\/:*?\"<>|$]|[. ]$" unsafe "${GAME_TITLE}")
if(NOT unsafe STREQUAL "")
  if(unsafe STREQUAL " " OR unsafe STREQUAL ".")
    set(unsafe "a trailing \"${unsafe}\"")
  else()
    set(unsafe "\"${unsafe}\"")
  endif()
  message(FATAL_ERROR "The title \"${GAME_TITLE}\" (GAME_TITLE in cmake/Identity.cmake) holds ${unsafe}, which "
                      "the Windows build cannot take: the title names the install folder and the Start-menu entry, "
                      "whose names hold none of \\ / : * ? \" < > | and end in no dot or space, and its installer's "
                      "script reads a $ as its own. Write the title without them, here and in main.cpp.")
endif()

string(REGEX REPLACE "^(The|A|An) " "" GAME_SUMMARY "${GAME_DESCRIPTION}")

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  # cmake -P cmake/Identity.cmake: NAME=value lines, for the scripts.
  foreach(field NAME TITLE ID VERSION DESCRIPTION SUMMARY PUBLISHER CONTACT HOMEPAGE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${field}=${GAME_${field}}")
  endforeach()
endif()
