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
# around them, "#" comments and blank lines: its rows as above, read by the
# project's one reader of its tables, script/lib.sh's table_rows (or another
# of its readers, FUNCTION, given its arguments).
#   table_rows(OUT FILE "first | second | ...")
#   lib_rows(OUT FUNCTION [ARG...])
# A row without one non-empty field for each one named stops configuring,
# naming FILE's line.
get_filename_component(ROWS_LIB_SH ${CMAKE_CURRENT_LIST_DIR}/../../../script/lib.sh ABSOLUTE)
function(lib_rows out function)
  execute_process(COMMAND bash -c "source \"$0\" && \"$@\"" ${ROWS_LIB_SH} ${function} ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE lines ERROR_VARIABLE said
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${said}")
  endif()
  set(rows "")
  if(NOT lines STREQUAL "")
    string(REPLACE "\n" ";" rows "${lines}")
  endif()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

function(table_rows out file fields)
  lib_rows(rows table_rows ${file} "${fields}")
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()
