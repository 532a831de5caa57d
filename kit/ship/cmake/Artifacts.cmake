# The files of a release (kit/ship/packaging/artifacts.txt, what its fields
# hold is written there), read by script/lib.sh's reader of it, which the
# scripts use too.
#   artifact_file(OUT NAME)  OUT: the file of the artifact NAME (windows-zip,
#                            deb-arm64, ...) from the project's root, for this
#                            version and, in @NATIVE@, dpkg's architecture
# A name without a row stops configuring, naming the rows.
include(${CMAKE_CURRENT_LIST_DIR}/Rows.cmake)

function(artifact_file out wanted)
  lib_rows(row artifact_named ${wanted})
  row_fields("${row}" name command file line)
  set(${out} "${file}" PARENT_SCOPE)
endfunction()
