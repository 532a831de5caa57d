# The reading of kit/ship/cmake/architectures.txt, the cross builds' architectures.
#   cross_architectures(OUT)   OUT: their Debian names, in the table's order
#   cross_architecture(NAME)   sets ARCHITECTURE_TRIPLET, ARCHITECTURE_MULTIARCH,
#                              ARCHITECTURE_QEMU, ARCHITECTURE_MACHINE and
#                              ARCHITECTURE_SYSTEMS from NAME's row
# A row without its six fields, or a name without a row, stops configuring.
set(ARCHITECTURES_TABLE ${CMAKE_CURRENT_LIST_DIR}/architectures.txt)

include(${CMAKE_CURRENT_LIST_DIR}/Rows.cmake)

function(architecture_rows out)
  table_rows(rows ${ARCHITECTURES_TABLE} "name | triplet | multiarch | qemu | ELF machine | systems")
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

function(cross_architectures out)
  architecture_rows(rows)
  set(names "")
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^[^|]+" name "${row}")
    list(APPEND names ${name})
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(cross_architecture wanted)
  architecture_rows(rows)
  foreach(row IN LISTS rows)
    row_fields("${row}" name triplet multiarch qemu machine systems)
    if(name STREQUAL wanted)
      foreach(field triplet multiarch qemu machine systems)
        string(TOUPPER ${field} upper)
        set(ARCHITECTURE_${upper} "${${field}}" PARENT_SCOPE)
      endforeach()
      return()
    endif()
  endforeach()
  cross_architectures(names)
  list(JOIN names " " names)
  message(FATAL_ERROR "No row for the architecture ${wanted} in ${ARCHITECTURES_TABLE}: its rows are ${names}.")
endfunction()
