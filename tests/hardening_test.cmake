# Reads the built program's ELF and fails unless it carries the hardening that
# Debian builds its packages with.
#   cmake -DBINARY=path -DREADELF=path -P hardening_test.cmake
function(read_elf variable)
  execute_process(COMMAND ${READELF} -W ${ARGN} ${BINARY} OUTPUT_VARIABLE text ERROR_QUIET)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
read_elf(header -h)
read_elf(dynamic -d)
read_elf(segments -l)
read_elf(switches -p .GCC.command.line)
read_elf(macros --debug-dump=macro)
read_elf(symbols --dyn-syms)

set(missing "")
foreach(check
    "position-independent executable|header|Type: +DYN"
    "PIE flag|dynamic|FLAGS_1.*PIE"
    "RELRO segment|segments|GNU_RELRO"
    "immediate binding, for full RELRO|dynamic|BIND_NOW"
    "-fstack-protector-strong|switches|-fstack-protector-strong"
    "_FORTIFY_SOURCE=2|macros|macro : _FORTIFY_SOURCE 2")
  string(REPLACE "|" ";" check "${check}")
  list(GET check 0 what)
  list(GET check 1 where)
  list(GET check 2 pattern)
  if(NOT "${${where}}" MATCHES "${pattern}")
    string(APPEND missing "\n  ${what} (looked for /${pattern}/ in readelf's ${where})")
  endif()
endforeach()
# Where a fortified variant exists, the unchecked one must not be imported.
foreach(function memcpy memmove memset strcpy strncpy strcat sprintf snprintf vsprintf vsnprintf printf fprintf)
  if(symbols MATCHES " ${function}@")
    string(APPEND missing "\n  fortified ${function} (the unchecked one is imported)")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${BINARY} lacks:${missing}")
endif()
message(STATUS "${BINARY}: PIE, full RELRO, stack protector, _FORTIFY_SOURCE=2")
