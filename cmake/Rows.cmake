# The build's tables are lists of rows, each "field|field|...": a need
# (FOUND_VARIABLE|what|Debian package), a configure case, a cross
# architecture. One row's fields into variables, in order:
#   row_fields("${row}" first second ...)
# A row with another number of fields than variables named stops configuring.
function(row_fields row)
  string(REPLACE "|" ";" fields "${row}")
  list(LENGTH fields count)
  list(LENGTH ARGN wanted)
  if(NOT count EQUAL wanted)
    message(FATAL_ERROR "row_fields: \"${row}\" has ${count} fields, not ${wanted} (${ARGN})")
  endif()
  set(i 0)
  foreach(variable IN LISTS ARGN)
    list(GET fields ${i} value)
    set(${variable} "${value}" PARENT_SCOPE)
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()
