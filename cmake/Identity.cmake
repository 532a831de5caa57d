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

# The window shows its title as written only in ASCII: freeglut gives it to
# X as a STRING, which window managers read as Latin-1, and to Windows'
# ANSI CreateWindow. The other names may be in any language.
if(NOT GAME_TITLE MATCHES "^[ -~]+$")
  message(FATAL_ERROR "The title \"${GAME_TITLE}\" (GAME_TITLE in cmake/Identity.cmake) is not printable ASCII, "
                      "which is all that the window shows as written: freeglut gives the title to X as a STRING, "
                      "which window managers read as Latin-1, and to Windows' ANSI CreateWindow, so each letter "
                      "beyond ASCII shows as other letters. Write the title in ASCII letters, digits, spaces and "
                      "punctuation, here and in main.cpp (\"Etoile - Menu\" for \"Étoile — Menu\"); "
                      "see docs/changing.md.")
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
