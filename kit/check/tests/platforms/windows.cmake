# Windows, when GAME_WINDOWS_ZIP names the zip of script/windows
# (script/test does): its program under Wine in the platforms suite
# (kit/check/tests/platforms/platforms_wine.cpp), and its resources and header read; when
# GAME_WINDOWS_INSTALLER names the installer too, that installer under
# Wine, and both made again from two clones, byte for byte. The Windows
# program is not built with the sanitizers, so the sanitizer build leaves it
# out. Without the zip the settings are empty, the Wine rows absent and the
# zip's tests skipped, saying why.
set(GAME_WINDOWS_ZIP "" CACHE FILEPATH "The zip of script/windows, whose program is tested under Wine")
set(GAME_WINDOWS_INSTALLER "" CACHE FILEPATH "The installer of script/windows, tested under Wine")
set(windows_rows "")  # the cases that need the zip, for harness_test's ROWS
foreach(tool WINE64 WINESERVER MINGW_OBJDUMP WRESTOOL)
  set(${tool}_EXECUTABLE_TESTED "")
endforeach()
set(windows_package_dir "")
set(windows_freeglut "")  # the static freeglut script/windows built, for builds of the tree's copies
if(GAME_WINDOWS_ZIP AND NOT GAME_SANITIZE)
  find_program(WINE64_EXECUTABLE wine64 PATHS /usr/lib/wine)
  find_program(WINESERVER_EXECUTABLE wineserver PATHS /usr/lib/wine)
  find_program(MINGW_OBJDUMP_EXECUTABLE x86_64-w64-mingw32-objdump)
  find_program(WRESTOOL_EXECUTABLE wrestool)
  set(needs "WINE64_EXECUTABLE|wine64|wine64" "WINESERVER_EXECUTABLE|wineserver|wine64"
            "MINGW_OBJDUMP_EXECUTABLE|x86_64-w64-mingw32-objdump|binutils-mingw-w64-x86-64"
            "WRESTOOL_EXECUTABLE|wrestool|icoutils")
  if(GAME_WINDOWS_INSTALLER)
    find_program(LNKINFO_EXECUTABLE lnkinfo)
    find_program(MAKENSIS_EXECUTABLE makensis)
    list(APPEND needs "LNKINFO_EXECUTABLE|lnkinfo|liblnk-utils" "MAKENSIS_EXECUTABLE|makensis|nsis" "GIT_EXECUTABLE|git|git")
  endif()
  missing_needs(missing ${needs})
  if(missing)
    message(FATAL_ERROR "Not found for the Windows tests: ${missing}.")
  endif()
  set(windows_package_dir ${CMAKE_CURRENT_BINARY_DIR}/windows-package)
  set(windows_freeglut ${PROJECT_SOURCE_DIR}/build-windows/freeglut)

  # The zip and the installer come from the tree under test, or the tests of them fail at once.
  get_filename_component(zip_dir ${GAME_WINDOWS_ZIP} DIRECTORY)
  add_test(NAME windows.built_from_this_tree
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/from_this_tree.sh ${PROJECT_SOURCE_DIR}
                   ${zip_dir}/source-commit "the Windows zip and installer in ${zip_dir}" script/windows)
  set_tests_properties(windows.built_from_this_tree PROPERTIES LABELS platforms FIXTURES_SETUP windows-source)
  add_test(NAME windows.zip_unpacks
           COMMAND sh -c "[ -f \"$2\" ] || { echo \"no $2: script/windows makes it\"; exit 1; }
                          rm -rf \"$0\" && mkdir -p \"$0\" && cd \"$0\" && \"$1\" -E tar xf \"$2\""
                   ${windows_package_dir} ${CMAKE_COMMAND} ${GAME_WINDOWS_ZIP})
  set_tests_properties(windows.zip_unpacks PROPERTIES LABELS platforms FIXTURES_REQUIRED windows-source
                                                     FIXTURES_SETUP "windows-package;windows-installers")
  set(windows_rows "*/wine:*/wine_on_wayland:WindowsPackage.*=windows-package")

  if(GAME_WINDOWS_INSTALLER)
    # The installer, silently installed and uninstalled, over itself and over an
    # older version: this tree at a lower version (kit/check/tests/packaging/older_version.sh).
    set(older ${CMAKE_CURRENT_BINARY_DIR}/older-windows)
    add_test(NAME windows.older_installer_builds
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/older_version.sh ${PROJECT_SOURCE_DIR} ${older} ${older_version} windows
                     ${windows_freeglut})
    set_tests_properties(windows.older_installer_builds PROPERTIES LABELS installer TIMEOUT 120 FIXTURES_SETUP windows-installers)
    harness_test(NAME installer-test LABEL installer TIMEOUT 120 PROPERTIES FIXTURES_REQUIRED windows-installers)
    setting(INSTALLER ${GAME_WINDOWS_INSTALLER})
    setting(LNKINFO ${LNKINFO_EXECUTABLE})
    setting(WINDOWS_ICON ${PROJECT_SOURCE_DIR}/game/listings/icon.ico)
    include(Artifacts)
    artifact_file(installer windows-installer)
    get_filename_component(installer_dir ${installer} DIRECTORY)
    setting(OLDER_PACKAGE_DIR ${older}/clone/${installer_dir})
    setting(OLDER_VERSION ${older_version})

    # The zip and the installer as script/windows makes them, from two clones of
    # the commit at two paths, byte for byte; with the static freeglut it built.
    add_test(NAME packaging.windows_builds_reproducibly
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/reproducible_test.sh --reuse build-windows/freeglut
                     ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/reproducible-windows windows-zip windows-installer)
    set_tests_properties(packaging.windows_builds_reproducibly PROPERTIES LABELS package TIMEOUT 300)
  endif()
  foreach(tool WINE64 WINESERVER MINGW_OBJDUMP WRESTOOL)
    set(${tool}_EXECUTABLE_TESTED ${${tool}_EXECUTABLE})
  endforeach()
endif()
setting(WINDOWS_PACKAGE_DIR "${windows_package_dir}")
setting(WINE_PREFIXES_DIR ${CMAKE_CURRENT_BINARY_DIR}/wine-prefixes)
setting(WINE "${WINE64_EXECUTABLE_TESTED}")
setting(WINESERVER "${WINESERVER_EXECUTABLE_TESTED}")
setting(WRESTOOL "${WRESTOOL_EXECUTABLE_TESTED}")
setting(OBJDUMP "${MINGW_OBJDUMP_EXECUTABLE_TESTED}")
