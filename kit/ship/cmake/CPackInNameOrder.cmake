# Run by cpack for the Windows zip and installer, which would list their
# files in the order the file system gives them, an order that varies from
# disk to disk: this puts them in name order, so that every builder gets the
# same bytes. For the installer it runs before packing
# (CPACK_PRE_BUILD_SCRIPTS), writing the install and uninstall commands; for
# the zip, after (CPACK_POST_BUILD_SCRIPTS), packing it again.

# The packaged files, relative to the staging folder, in name order
# (file(GLOB) sorts).
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${CPACK_TEMPORARY_DIRECTORY}
  ${CPACK_TEMPORARY_DIRECTORY}/*)

if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_NSIS_FULL_INSTALL "")
  set(CPACK_NSIS_DELETE_FILES "")
  set(last_folder "")
  foreach(file IN LISTS files)
    cmake_path(GET file PARENT_PATH folder)
    string(REPLACE "/" "\\" folder "${folder}")
    string(REPLACE "/" "\\" windows_file "${file}")
    if(NOT folder STREQUAL last_folder)
      string(APPEND CPACK_NSIS_FULL_INSTALL "SetOutPath \"$INSTDIR\\${folder}\"\n  ")
      set(last_folder "${folder}")
    endif()
    string(APPEND CPACK_NSIS_FULL_INSTALL "File \"\${INST_DIR}\\${windows_file}\"\n  ")
    string(APPEND CPACK_NSIS_DELETE_FILES "  Delete \"$INSTDIR\\${windows_file}\"\n")
  endforeach()
  string(APPEND CPACK_NSIS_FULL_INSTALL "SetOutPath \"$INSTDIR\"")
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  # The staging folder's files under its name, at the time script/windows sets.
  include(${CMAKE_CURRENT_LIST_DIR}/ReproducibleZip.cmake)
  cmake_path(GET CPACK_TEMPORARY_DIRECTORY FILENAME top)
  list(TRANSFORM files PREPEND ${top}/)
  foreach(zip IN LISTS CPACK_PACKAGE_FILES)
    reproducible_zip(${zip} ${CPACK_TEMPORARY_DIRECTORY}/.. ${files})
  endforeach()
endif()
