# The packages, named from the identity (cmake/Identity.cmake): a zip and an
# installer on Windows (WindowsPackage.cmake), a Debian package elsewhere
# (DebianPackage.cmake). Templates in packaging/ take the identity's @-names.

# The licence's copyright line, for the Windows program's version
# information, the Debian copyright and the players' readme.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE GAME_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" GAME_COPYRIGHT_LINE "${GAME_COPYRIGHT}")

# Fills in a template of packaging/ into the build: packaging/TEMPLATE.in becomes OUTPUT.
function(configure_packaging template output)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${template}.in ${CMAKE_CURRENT_BINARY_DIR}/${output} @ONLY ${ARGN})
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
