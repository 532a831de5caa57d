# The game's identity, written once: every name the program, its packages and
# its listings carry is made from these, and the tests read them from the
# header the build generates (project.h). Making the project your game's is
# changing them here and the window's title in main.cpp (docs/changing.md).
# The kit reads them, and refuses a title the window cannot show, in
# kit/ship/cmake/Identity.cmake.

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
