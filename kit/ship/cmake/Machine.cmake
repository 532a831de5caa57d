# Which machine a library is for, as readelf reads it from the ELF header, so
# that a build that found a library of another architecture (a cross build
# given this machine's freeglut) can say so instead of failing a later check.
#   elf_machine(OUT FILE)
#     OUT: its machine as readelf names it ("Advanced Micro Devices X86-64",
#     "AArch64", ...), or empty when FILE is not an ELF file
#   libraries_for_another_machine(OUT TARGET FILE...)
#     OUT: "FILE (MACHINE)" for each FILE that is for another machine than the
#     one the compiler builds for, or empty; TARGET: that machine

function(elf_machine out file)
  set(${out} "" PARENT_SCOPE)
  if(NOT CMAKE_READELF OR NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    return()
  endif()
  # readelf's words are translated: read them in the C locale.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${CMAKE_READELF} -hW "${file}"
                  OUTPUT_VARIABLE header ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0 AND header MATCHES "\n *Machine: *([^\n]*[^ \n])")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

function(libraries_for_another_machine out target_out)
  set(${out} "" PARENT_SCOPE)
  set(${target_out} "" PARENT_SCOPE)
  # The machine the compiler builds for, from a program it builds: the
  # processor CMake was told can differ (a 32-bit system on a 64-bit kernel).
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/machine-probe)
  try_compile(built SOURCE_FROM_CONTENT probe.cpp "int main() { return 0; }" NO_CACHE COPY_FILE ${probe})
  if(NOT built)
    return()
  endif()
  elf_machine(target ${probe})
  file(REMOVE ${probe})
  if(NOT target)
    return()
  endif()
  set(others "")
  foreach(library ${ARGN})
    elf_machine(machine "${library}")
    if(machine AND NOT machine STREQUAL target)
      list(APPEND others "${library} (${machine})")
    endif()
  endforeach()
  list(JOIN others ", " others)
  set(${out} "${others}" PARENT_SCOPE)
  set(${target_out} "${target}" PARENT_SCOPE)
endfunction()
