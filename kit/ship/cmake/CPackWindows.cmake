# Read by cpack once for each generator of the Windows build: the zip and the
# installer are named apart.
# Both list their files in name order (CPackInNameOrder.cmake), the
# installer as it is written, the zip once it is made.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_WINDOWS_installer_NAME}")
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CPackInNameOrder.cmake)
else()
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_WINDOWS_zip_NAME}")
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CPackInNameOrder.cmake)
endif()
