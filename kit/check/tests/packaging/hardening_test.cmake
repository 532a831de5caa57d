# Reads the built program's ELF and a probe built with the same options, and
# fails unless they carry the hardening that Debian builds its packages with.
#   cmake -DBINARY=path -DPROBE=path -DREADELF=path -P hardening_test.cmake
function(read_elf variable file)
  execute_process(COMMAND ${READELF} -W ${ARGN} ${file} OUTPUT_VARIABLE text ERROR_QUIET)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
read_elf(header ${BINARY} -h)
read_elf(dynamic ${BINARY} -d)
read_elf(segments ${BINARY} -l)
read_elf(sections ${BINARY} -S)
read_elf(symbols ${BINARY} --dyn-syms)
read_elf(probe_symbols ${PROBE} --dyn-syms)

set(missing "")
foreach(check
    "position-independent executable|header|Type: +DYN"
    "PIE flag|dynamic|FLAGS_1.*PIE"
    "RELRO segment|segments|GNU_RELRO"
    "immediate binding, for full RELRO|dynamic|BIND_NOW"
    "the stack protector's check in the probe's array function|probe_symbols| __stack_chk_fail@"
    "_FORTIFY_SOURCE's checked sprintf in the probe|probe_symbols| __sprintf_chk@")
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
# Nothing kept in the product for a test's sake.
if(sections MATCHES "\\.GCC\\.command\\.line")
  string(APPEND missing "\n  no recorded compiler switches (it has a .GCC.command.line section)")
endif()
if(missing)
  message(FATAL_ERROR "${BINARY} lacks:${missing}")
endif()
message(STATUS "${BINARY}: PIE, full RELRO, stack protector, _FORTIFY_SOURCE=2")
