# A zip that every builder makes byte for byte alike, for the Windows zip
# (CPackInNameOrder.cmake) and the web build's (script/web): Info-ZIP's zip
# with the files in the order named, their times from SOURCE_DATE_EPOCH
# where it is set, else now, in UTC (a zip stores local times), without the
# Unix extra fields (-X) and with no entries for folders (-D).
#   reproducible_zip(ZIP FOLDER FILE...)   the FILEs relative to FOLDER
# Or as a script: cmake -DZIP=... -DFOLDER=... -DFILES="a;b" -P ReproducibleZip.cmake
function(reproducible_zip zip folder)
  find_program(ZIP_EXECUTABLE zip REQUIRED)
  string(TIMESTAMP epoch "%s" UTC)
  set(ENV{TZ} UTC)
  execute_process(COMMAND touch --no-dereference --date=@${epoch} -- ${ARGN}
                  WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${zip})
  execute_process(COMMAND ${ZIP_EXECUTABLE} -q -X -D -9 ${zip} -- ${ARGN}
                  WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  reproducible_zip("${ZIP}" "${FOLDER}" ${FILES})
endif()
