# The build's tables are lists of rows, each "field|field|...": a need
# (FOUND_VARIABLE|what|Debian package), a configure case, a cross
# architecture, a display server. One row's fields into variables, in order:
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

# A table in a file of its own, a row a line, "|" between fields, spaces
# around them, "#" comments and blank lines: its rows as above.
#   table_rows(OUT FILE "first | second | ...")
# A row without one non-empty field for each one named stops configuring,
# naming FILE's line.
function(table_rows out file fields)
  string(REGEX MATCHALL "\\|" bars "${fields}")
  list(LENGTH bars wanted)
  math(EXPR count "${wanted} + 1")
  file(STRINGS ${file} lines)
  set(rows "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]*\\|[ \t]*" "|" row "${line}")
    string(STRIP "${row}" row)
    string(REGEX MATCHALL "\\|" bars "${row}")
    list(LENGTH bars bars)
    if(NOT bars EQUAL wanted OR row MATCHES "(^|\\|)(\\||$)")
      message(FATAL_ERROR "${file}:${number}: a row of ${count} fields (${fields}), not \"${line}\"")
    endif()
    list(APPEND rows "${row}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()
