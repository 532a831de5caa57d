# The reading of kit/check/harness/display_servers.txt, the display servers the harness starts.
#   display_servers(OUT TABLE)  OUT: TABLE's rows, each "name|class|programs|packages|tier"
# A row without its five fields, with programs and packages that do not
# pair up, or with a tier other than run or test stops configuring.
include(${CMAKE_CURRENT_LIST_DIR}/Rows.cmake)

function(display_servers out table)
  table_rows(rows ${table} "name | class | programs | Debian packages | tier")
  foreach(row IN LISTS rows)
    row_fields("${row}" name class programs packages tier)
    separate_arguments(program_list UNIX_COMMAND "${programs}")
    separate_arguments(package_list UNIX_COMMAND "${packages}")
    list(LENGTH program_list program_count)
    list(LENGTH package_list package_count)
    if(NOT program_count EQUAL package_count)
      message(FATAL_ERROR "${table}: the display server ${name}'s programs (${programs}) and Debian packages "
                          "(${packages}) do not pair up, a package for each program (several joined by +)")
    endif()
    if(NOT tier MATCHES "^(run|test)$")
      message(FATAL_ERROR "${table}: the display server ${name} is needed by the tier \"${tier}\", not run or test")
    endif()
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()
