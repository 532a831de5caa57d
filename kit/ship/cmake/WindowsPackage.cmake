# The Windows program's resources, and a zip to unpack anywhere and an NSIS
# installer that hold the same: the program with a player's readme and the
# licence. Included by Packaging.cmake.

# The .exe's resources (windres): the icon script/icon makes from the svg,
# version information and the application manifest.
set(game_icon ${PROJECT_SOURCE_DIR}/game/listings/icon.ico)
set(game_manifest ${CMAKE_CURRENT_BINARY_DIR}/${GAME_NAME}.exe.manifest)
configure_packaging(manifest.xml ${GAME_NAME}.exe.manifest)
# Its strings as the resource compiler reads them: a quote doubled, a
# backslash escaped ("Quoted" Games, a path holding either).
function(configure_resources)
  foreach(field GAME_PUBLISHER GAME_TITLE GAME_DESCRIPTION GAME_COPYRIGHT_RESOURCE game_icon game_manifest)
    string(REPLACE "\\" "\\\\" ${field} "${${field}}")
    string(REPLACE "\"" "\"\"" ${field} "${${field}}")
  endforeach()
  configure_packaging(resources.rc ${GAME_NAME}.rc)
endfunction()
configure_resources()
target_sources(${GAME_NAME} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${GAME_NAME}.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${GAME_NAME}.rc PROPERTIES
  OBJECT_DEPENDS "${game_icon};${game_manifest}")

# The readme and the licence are text for Notepad: Windows' line endings,
# and a UTF-8 byte-order mark when they hold more than ASCII (a copyright
# line's "Zoë"), without which Notepad before Windows 10 reads them as the
# ANSI code page.
function(windows_text file)
  file(READ ${file} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  if(text MATCHES "[^\t\r\n -~]")
    string(ASCII 239 187 191 bom)
    set(text "${bom}${text}")
  endif()
  file(WRITE ${file} "${text}")
endfunction()
install(TARGETS ${GAME_NAME} RUNTIME DESTINATION .)
# The zip's and the installer's names, as kit/ship/packaging/artifacts.txt has them,
# for the readme and cpack.
include(Artifacts)
foreach(artifact zip installer)
  artifact_file(file windows-${artifact})
  get_filename_component(GAME_WINDOWS_${artifact}_FILE ${file} NAME)
  get_filename_component(CPACK_WINDOWS_${artifact}_NAME ${file} NAME_WLE)
endforeach()
# The readme wrapped at 72 columns, Notepad's width, once the names and the
# notes are in.
include(Wrap)
configure_packaging(README.txt README.txt)
wrap_file(${CMAKE_CURRENT_BINARY_DIR}/README.txt 72)
windows_text(${CMAKE_CURRENT_BINARY_DIR}/README.txt)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt COPYONLY)
windows_text(${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt DESTINATION .)
set(CPACK_GENERATOR ZIP NSIS)
# kit/ship/cmake/CPackWindows.cmake names the zip and the installer apart.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/kit/ship/cmake/CPackWindows.cmake)
set(CPACK_PACKAGE_VENDOR ${GAME_PUBLISHER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# The installer (makensis, Debian's nsis): 64-bit, so that it installs into
# the 64-bit Program Files and registers in the 64-bit registry view.
# CPack's script template places CPACK_NSIS_DEFINES near its head, before
# any section, where Target must stand (CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS
# would split "-XTarget amd64-unicode" at the space), and before the pages,
# where the finish page's offer to show the readme must be defined.
#
# The installer's own version information too, which its Properties'
# Details tab shows; its strings as NSIS reads them ($ doubled, quotes escaped).
block(PROPAGATE CPACK_NSIS_DEFINES)
  set(keys ProductName GAME_TITLE CompanyName GAME_PUBLISHER FileDescription GAME_TITLE
           LegalCopyright GAME_COPYRIGHT_RESOURCE FileVersion PROJECT_VERSION ProductVersion PROJECT_VERSION)
  set(version_keys "")
  while(keys)
    list(POP_FRONT keys key field)
    string(REPLACE "$" "$$" value "${${field}}")
    string(REPLACE "\"" "$\\\"" value "${value}")
    string(APPEND version_keys "VIAddVersionKey \"${key}\" \"${value}\"\n")
  endwhile()
  set(CPACK_NSIS_DEFINES "Target amd64-unicode
!define MUI_FINISHPAGE_SHOWREADME \"$INSTDIR\\README.txt\"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!include FileFunc.nsh
VIProductVersion ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0
${version_keys}")
endblock()
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# CPack writes the script in UTF-8, as the names are; makensis would read it
# in the ANSI code page, and a title's "É" would come out as two letters.
set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS "-INPUTCHARSET UTF8")
# The names Windows shows: the install folder, the Start menu and "Apps & features".
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${GAME_TITLE})
set(CPACK_NSIS_PACKAGE_NAME ${GAME_TITLE})
set(CPACK_NSIS_DISPLAY_NAME ${GAME_TITLE})
set(CPACK_NSIS_MUI_ICON ${game_icon})
set(CPACK_NSIS_MUI_UNIICON ${game_icon})
set(CPACK_NSIS_INSTALLED_ICON_NAME ${GAME_NAME}.exe)
# The Start-menu shortcut, to the program where it is installed.
set(CPACK_NSIS_MENU_LINKS ${GAME_NAME}.exe ${GAME_TITLE})
# One uninstall entry whatever the version: installing another version
# first runs the uninstaller of the one installed.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${GAME_TITLE})
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# Installed files get the time of installing rather than of building, so
# that two builds of one commit give the same installer.
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "SetDateSave off")
# "Apps & features" shows the game's home page and its size, in KiB, as
# measured once installed.
set(CPACK_NSIS_URL_INFO_ABOUT ${GAME_HOMEPAGE})
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "\${GetSize} \"$INSTDIR\" \"/S=0K\" $0 $1 $2
  IntFmt $0 \"0x%08X\" $0
  WriteRegDWORD SHCTX \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\" \"EstimatedSize\" \"$0\"")
# CPack's uninstaller removes Software\<vendor>\<key> but leaves the vendor
# key; these commands run after it.
set(CPACK_NSIS_DELETE_ICONS_EXTRA "DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"")
