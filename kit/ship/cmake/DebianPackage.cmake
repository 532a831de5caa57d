# Installation, as GNUInstallDirs lays it out, and the Debian package cpack
# makes of it; Debian's package puts the program where Debian puts games
# (GAME_BINDIR=games, preset package). Included by Packaging.cmake.
# For the tests, relative to the prefix: GAME_DATA_FILES, what a hand install
# holds beside the program, and GAME_DEBIAN_FILES, what only the package adds.
include(GNUInstallDirs)
set(GAME_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Where the program is installed, relative to the prefix")
install(TARGETS ${GAME_NAME} RUNTIME DESTINATION ${GAME_BINDIR})
set(GAME_DATA_FILES "")
set(GAME_DEBIAN_FILES "")

# The manual page and the changelog are installed compressed, as Debian wants
# them, where gzip is at hand.
find_program(GZIP_EXECUTABLE gzip)
# What only a Debian package wants, lintian's override and the Debian
# changelog, goes into the package (CPACK_INSTALL_CMAKE_PROJECTS below) and
# not into a hand install: cmake --install leaves it out unless asked for it
# (--component debian).
#   install_packaging(FILE DESTINATION [RENAME NAME] [DEBIAN] [COMPRESSED])
function(install_packaging file destination)
  cmake_parse_arguments(PARSE_ARGV 2 arg "DEBIAN;COMPRESSED" "RENAME" "")
  get_filename_component(name ${file} NAME)
  if(arg_RENAME)
    set(name ${arg_RENAME})
  endif()
  set(options "")
  set(list GAME_DATA_FILES)
  if(arg_DEBIAN)
    set(options COMPONENT debian EXCLUDE_FROM_ALL)
    set(list GAME_DEBIAN_FILES)
  endif()
  if(arg_COMPRESSED AND GZIP_EXECUTABLE)
    add_custom_command(OUTPUT ${name}.gz COMMAND ${GZIP_EXECUTABLE} -9nc ${file} > ${name}.gz DEPENDS ${file} VERBATIM)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    string(APPEND name .gz)
    set(compressed ${compressed} ${file} PARENT_SCOPE)
  endif()
  install(FILES ${file} DESTINATION ${destination} RENAME ${name} ${options})
  set(${list} ${${list}} ${destination}/${name} PARENT_SCOPE)
endfunction()

# The templates of kit/ship/packaging/, filled in from the identity into the build.
set(filled ${CMAKE_CURRENT_BINARY_DIR})
string(TOUPPER ${GAME_NAME} GAME_MANUAL_TITLE)
configure_packaging(desktop-entry.desktop ${GAME_NAME}.desktop)
configure_packaging(metainfo.xml ${GAME_ID}.metainfo.xml)
configure_packaging(manual-page.6 ${GAME_NAME}.6)
configure_packaging(copyright copyright)
# The maintainer, as Debian's fields hold an address (RFC 5322): a name with
# one of its specials, "<" or ";" say, goes in quotes, its own quotes and
# backslashes escaped.
set(maintainer "${GAME_PUBLISHER}")
if(maintainer MATCHES "[]()<>:;@,.\"\\\\[]")
  string(REPLACE "\\" "\\\\" maintainer "${maintainer}")
  string(REPLACE "\"" "\\\"" maintainer "${maintainer}")
  set(maintainer "\"${maintainer}\"")
endif()
set(GAME_MAINTAINER "${maintainer} <${GAME_CONTACT}>")
news_debian_changelog(changelog ${GAME_NAME} "${GAME_MAINTAINER}")
file(CONFIGURE OUTPUT ${filled}/changelog.Debian CONTENT "${changelog}")
configure_packaging(lintian-overrides lintian-overrides)
# The description wrapped at 79 columns, as Debian's tools show it, once
# the title is in.
include(Wrap)
configure_packaging(description.txt description.txt)
wrap_file(${filled}/description.txt 79)
set(compressed "")
install_packaging(${filled}/${GAME_NAME}.desktop ${CMAKE_INSTALL_DATADIR}/applications)
install_packaging(${filled}/${GAME_ID}.metainfo.xml ${CMAKE_INSTALL_DATADIR}/metainfo)
install_packaging(${PROJECT_SOURCE_DIR}/game/listings/icon.svg ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
                  RENAME ${GAME_NAME}.svg)
install_packaging(${filled}/${GAME_NAME}.6 ${CMAKE_INSTALL_MANDIR}/man6 COMPRESSED)
install_packaging(${filled}/copyright ${CMAKE_INSTALL_DOCDIR})
install_packaging(${filled}/lintian-overrides ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${GAME_NAME} DEBIAN)
install_packaging(${filled}/changelog.Debian ${CMAKE_INSTALL_DOCDIR} DEBIAN COMPRESSED)
add_custom_target(compressed-docs ALL DEPENDS ${compressed})

# cpack makes a Debian package; its dependencies come from the libraries the
# binary links (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
# Everything a hand install gets, then the Debian files.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/" "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_PACKAGE_CONTACT "${GAME_MAINTAINER}")
# The package's one-line summary and the text below it, from a file the
# package test compares the package's Description with. (Given as
# CPACK_PACKAGE_DESCRIPTION_FILE, cpack would escape its quotes as XML.)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${GAME_SUMMARY}")
set(GAME_DESCRIPTION_FILE ${filled}/description.txt)
file(READ ${GAME_DESCRIPTION_FILE} CPACK_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${GAME_HOMEPAGE})
# Debian's section for games holds programs installed in /usr/games.
if(GAME_BINDIR STREQUAL "games")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
else()
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# cpack labels the package with this machine's architecture; a cross
# build's (kit/ship/cmake/Cross.cmake) is the one its row names.
if(CMAKE_CROSSCOMPILING AND CROSS_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CROSS_ARCHITECTURE})
endif()
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
