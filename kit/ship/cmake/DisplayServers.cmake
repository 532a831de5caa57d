# The reading of kit/check/harness/display_servers.txt, the display servers the harness starts.
#   display_servers(OUT TABLE)  OUT: TABLE's rows, each "name|class|programs|packages|tier"
# A row without its five fields, with programs and packages that do not
# pair up, or with a tier other than run or test stops configuring.
include(${CMAKE_CURRENT_LIST_DIR}/Rows.cmake)

function(display_servers out table)
  lib_rows(rows display_server_rows ${table})
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()
