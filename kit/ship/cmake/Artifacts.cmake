# The reading of kit/ship/packaging/artifacts.txt, the files of a release (what its
# fields hold is written there), with the shell's reading in script/lib.sh.
#   artifact_file(OUT NAME)  OUT: the file of the artifact NAME (windows-zip,
#                            deb-arm64, ...) from the project's root, for this
#                            version and, in @NATIVE@, dpkg's architecture
# A name without a row stops configuring, naming the rows.
set(ARTIFACTS_TABLE ${PROJECT_SOURCE_DIR}/kit/ship/packaging/artifacts.txt)

include(${CMAKE_CURRENT_LIST_DIR}/Architectures.cmake)

function(artifact_file out wanted)
  table_rows(rows ${ARTIFACTS_TABLE} "name | made by | file | release notes' line")
  cross_architectures(architectures)
  set(names "")
  foreach(row IN LISTS rows)
    row_fields("${row}" name command file line)
    # A row naming @ARCH@ is one for each architecture; "-" replaces nothing.
    set(arches -)
    if(name MATCHES "@ARCH@")
      set(arches ${architectures})
    endif()
    foreach(arch IN LISTS arches)
      string(REPLACE "@ARCH@" "${arch}" filled_name "${name}")
      list(APPEND names ${filled_name})
      if(filled_name STREQUAL wanted)
        string(REPLACE "@ARCH@" "${arch}" file "${file}")
        string(REPLACE "@NAME@" "${GAME_NAME}" file "${file}")
        string(REPLACE "@VERSION@" "${GAME_VERSION}" file "${file}")
        if(file MATCHES "@NATIVE@")
          find_program(DPKG_EXECUTABLE dpkg)
          execute_process(COMMAND ${DPKG_EXECUTABLE} --print-architecture OUTPUT_VARIABLE native
                          OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
          string(REPLACE "@NATIVE@" "${native}" file "${file}")
        endif()
        set(${out} "${file}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  list(JOIN names " " names)
  message(FATAL_ERROR "No artifact ${wanted} in ${ARTIFACTS_TABLE}: its artifacts are ${names}.")
endfunction()
