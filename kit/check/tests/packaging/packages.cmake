# The Debian package as script/package makes it: built twice, from two clones
# of the commit at two paths, and byte-identical; then checked, unpacked and run.
find_program(DPKG_EXECUTABLE dpkg)
find_program(DPKG_QUERY_EXECUTABLE dpkg-query)
find_program(DESKTOP_FILE_VALIDATE_EXECUTABLE desktop-file-validate)
# Everything script/test installs for these tests counts as installed, so
# that no later script calls apt: whatever other architectures' copies (i386
# for Wine or Steam, arm64 for a cross build) the machine holds beside the
# native ones, and with no name in a tier that dpkg never lists as installed.
if(DPKG_QUERY_EXECUTABLE)
  set(tiers test)
  if(GAME_WINDOWS_ZIP)
    list(APPEND tiers windows)
  endif()
  foreach(deb IN LISTS GAME_CROSS_PACKAGES)
    if(deb MATCHES "_([a-z0-9]+)\\.deb$")
      list(APPEND tiers ${CMAKE_MATCH_1})
    endif()
  endforeach()
  add_test(NAME build.bootstrap_finds_what_it_installs
           COMMAND ${PROJECT_SOURCE_DIR}/script/bootstrap --check ${tiers})
  set_tests_properties(build.bootstrap_finds_what_it_installs PROPERTIES LABELS build TIMEOUT 60)
endif()
if(DESKTOP_FILE_VALIDATE_EXECUTABLE)
  add_test(NAME packaging.desktop_entry_is_valid
           COMMAND ${DESKTOP_FILE_VALIDATE_EXECUTABLE} ${PROJECT_BINARY_DIR}/${GAME_NAME}.desktop)
  set_tests_properties(packaging.desktop_entry_is_valid PROPERTIES LABELS package)
endif()
# --strict: any warning or hint fails it too.
add_test(NAME packaging.metainfo_is_valid
         COMMAND ${APPSTREAMCLI_EXECUTABLE} validate --no-net --strict
                 ${PROJECT_BINARY_DIR}/${GAME_ID}.metainfo.xml)
set_tests_properties(packaging.metainfo_is_valid PROPERTIES LABELS package)
# A game named with markup and quotes: its listings valid and as written.
if(DESKTOP_FILE_VALIDATE_EXECUTABLE)
  add_test(NAME packaging.listings_show_a_name_with_markup_as_written
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/identity_markup_test.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/identity-markup $<$<BOOL:${GAME_WEB_PAGE}>:${PROJECT_BINARY_DIR}/web/fonts>)
  set_tests_properties(packaging.listings_show_a_name_with_markup_as_written PROPERTIES LABELS package TIMEOUT 60)
endif()
if(GIT_EXECUTABLE AND DPKG_EXECUTABLE AND DPKG_DEB_EXECUTABLE AND DPKG_QUERY_EXECUTABLE AND CMAKE_READELF
   AND DPKG_PARSECHANGELOG_EXECUTABLE AND NOT GAME_SANITIZE)
  # The package's folder, in the clones of the tests that build it.
  include(Artifacts)
  artifact_file(deb deb)
  get_filename_component(deb_dir ${deb} DIRECTORY)
  get_filename_component(deb_build_dir ${deb_dir} DIRECTORY)
  set(package_dir ${CMAKE_CURRENT_BINARY_DIR}/reproducible/first/${deb_dir})
  add_test(NAME packaging.builds_reproducibly
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/reproducible_test.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/reproducible deb)
  set_tests_properties(packaging.builds_reproducibly PROPERTIES LABELS package TIMEOUT 300 FIXTURES_SETUP package)
  # The source archive, made again in an unpacked archive of itself.
  add_test(NAME packaging.source_builds_reproducibly
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/reproducible_test.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/reproducible-source source)
  set_tests_properties(packaging.source_builds_reproducibly PROPERTIES LABELS package TIMEOUT 300)
  # The package tests read this machine's package and each cross build's.
  execute_process(COMMAND ${DPKG_EXECUTABLE} --print-architecture OUTPUT_VARIABLE architecture
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  harness_test(NAME package-test LABEL package PROPERTIES FIXTURES_REQUIRED package
               ROWS ${cross_rows})
  setting(PACKAGE_DIR ${package_dir})
  setting(ARCHITECTURE ${architecture})
  setting(MULTIARCH ${CMAKE_LIBRARY_ARCHITECTURE})
  setting(PACKAGE_LOG ${CMAKE_CURRENT_BINARY_DIR}/reproducible/first/${deb_build_dir}/package.log)
  setting(PACKAGE_SUMMARY ${CPACK_PACKAGE_DESCRIPTION_SUMMARY})
  setting(PACKAGE_DESCRIPTION_FILE ${GAME_DESCRIPTION_FILE})
  setting(DPKG_QUERY ${DPKG_QUERY_EXECUTABLE})
  setting(DPKG_PARSECHANGELOG ${DPKG_PARSECHANGELOG_EXECUTABLE})
  setting(READELF ${CMAKE_READELF})
  setting(APPSTREAMCLI ${APPSTREAMCLI_EXECUTABLE})
  setting(GZIP ${GZIP_EXECUTABLE})
  setting(GROFF ${GROFF_EXECUTABLE})
  setting(GNOME_APPLICATIONS_MENU ${GNOME_APPLICATIONS_MENU})
  # What the package holds, relative to /usr (kit/ship/cmake/DebianPackage.cmake).
  setting(PACKAGE_FILES ${package_bindir}/${GAME_NAME} ${GAME_DATA_FILES} ${GAME_DEBIAN_FILES})
  target_link_libraries(package-test PRIVATE PkgConfig::GNOME_MENU)
  # An upgrade with apt from an older version: this tree at a lower version
  # and notes of that version alone.
  set(older_package ${CMAKE_CURRENT_BINARY_DIR}/older-package)
  add_test(NAME packaging.older_package_builds
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/older_version.sh ${PROJECT_SOURCE_DIR} ${older_package} ${older_version} package)
  set_tests_properties(packaging.older_package_builds PROPERTIES LABELS package TIMEOUT 120
                                                                FIXTURES_SETUP older-package)
  add_test(NAME packaging.upgrades_over_the_older_version_with_apt
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/upgrade_test.sh ${GAME_NAME} ${older_package}/clone/${deb_dir}
                   ${package_dir})
  set_tests_properties(packaging.upgrades_over_the_older_version_with_apt PROPERTIES
                       LABELS package TIMEOUT 300 SKIP_RETURN_CODE 77 FIXTURES_REQUIRED "package;older-package")
  # Its readers of the formats it checks, on inputs of their own.
  unit_test(NAME readers-test)
  target_link_libraries(readers-test PRIVATE menu-screens PkgConfig::GNOME_MENU)
  # The harness's headers alone, for ScopedVariable.
  target_include_directories(readers-test PRIVATE $<TARGET_PROPERTY:harness,INTERFACE_INCLUDE_DIRECTORIES>)
endif()

