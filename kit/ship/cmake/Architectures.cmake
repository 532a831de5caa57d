# The reading of kit/ship/cmake/architectures.txt, the cross builds' architectures,
# by script/lib.sh's reader of it, which the scripts use too.
#   cross_architectures(OUT)   OUT: their Debian names, in the table's order
#   cross_architecture(NAME)   sets ARCHITECTURE_TRIPLET, ARCHITECTURE_MULTIARCH,
#                              ARCHITECTURE_QEMU, ARCHITECTURE_MACHINE and
#                              ARCHITECTURE_SYSTEMS from NAME's row
# A row without its six fields, or a name without a row, stops configuring.
include(${CMAKE_CURRENT_LIST_DIR}/Rows.cmake)

function(cross_architectures out)
  lib_rows(names architecture_names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(cross_architecture wanted)
  lib_rows(row architecture_row ${wanted})
  row_fields("${row}" name triplet multiarch qemu machine systems)
  foreach(field triplet multiarch qemu machine systems)
    string(TOUPPER ${field} upper)
    set(ARCHITECTURE_${upper} "${${field}}" PARENT_SCOPE)
  endforeach()
endfunction()
