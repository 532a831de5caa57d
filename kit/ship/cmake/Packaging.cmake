# The packages, named from the identity (game/Identity.cmake): a zip and an
# installer on Windows (WindowsPackage.cmake), a Debian package elsewhere
# (DebianPackage.cmake). Templates in kit/ship/packaging/ take the identity's @-names.

# NEWS is read by AppStream's own reader (News.cmake). The menu builds and
# runs without it (script/run): the packages are then left out, saying so,
# unless GAME_REQUIRE_PACKAGES asks for them, as the packages' presets do.
find_program(APPSTREAMCLI_EXECUTABLE appstreamcli)
if(NOT APPSTREAMCLI_EXECUTABLE)
  set(missing "appstreamcli, which reads NEWS (Debian: appstream)")
  if(GAME_REQUIRE_PACKAGES)
    message(FATAL_ERROR "Not found for the packages: ${missing}. Install the package named.")
  endif()
  message(STATUS "The packages left out: not found: ${missing}. Install the package named to build them.")
  return()
endif()

# Every copyright line of the licence, as the MIT licence asks, for the
# players' readme (GAME_COPYRIGHT, a line each), the Windows program's version
# information (GAME_COPYRIGHT_RESOURCE, on one line) and the Debian copyright
# (GAME_COPYRIGHT_DEBIAN, a continued field without the word "Copyright").
# Read as UTF-8: without it a line ends at its first letter beyond ASCII.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE notices REGEX "^Copyright " ENCODING UTF-8)
list(JOIN notices "\n" GAME_COPYRIGHT)
list(JOIN notices "; " GAME_COPYRIGHT_RESOURCE)
list(TRANSFORM notices REPLACE "^Copyright (\\(c\\) )?" "")
list(JOIN notices "\n " GAME_COPYRIGHT_DEBIAN)

# The release notes (NEWS): the version they end with must be the identity's.
include(News)
set(GAME_NEWS ${PROJECT_SOURCE_DIR}/game/NEWS)
read_news(${GAME_NEWS})
check_news_version(${GAME_NEWS} ${PROJECT_SOURCE_DIR}/game/Identity.cmake ${GAME_VERSION})
set(GAME_RELEASE_DATE ${NEWS_DATE_${GAME_VERSION}})
set(GAME_RELEASES_XML "${NEWS_RELEASES_XML}")
# The names as XML holds them ("Tom &amp; Jerry"), for the listing and the Windows manifest.
function(xml_text var text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
xml_text(GAME_TITLE_XML "${GAME_TITLE}")
xml_text(GAME_DESCRIPTION_XML "${GAME_DESCRIPTION}")
xml_text(GAME_PUBLISHER_XML "${GAME_PUBLISHER}")
xml_text(GAME_HOMEPAGE_XML "${GAME_HOMEPAGE}")
news_text(GAME_RELEASE_NOTES_TEXT)

# Fills in a template into the build: TEMPLATE.in, the game's listing of
# game/listings/ or the kit's template of kit/ship/packaging/, becomes OUTPUT.
function(configure_packaging template output)
  set(file ${PROJECT_SOURCE_DIR}/game/listings/${template}.in)
  if(NOT EXISTS ${file})
    set(file ${PROJECT_SOURCE_DIR}/kit/ship/packaging/${template}.in)
  endif()
  configure_file(${file} ${CMAKE_CURRENT_BINARY_DIR}/${output} @ONLY ${ARGN})
endfunction()

if(WIN32)
  include(WindowsPackage)
else()
  include(DebianPackage)
endif()
set(CPACK_PACKAGE_NAME ${GAME_NAME})
# Values reach cpack as written: the NSIS commands hold quotes and
# backslashes, the Debian package's description quotes.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
