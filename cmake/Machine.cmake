# Which machine a library is for, read from its ELF header, so that a build
# that found a library of another architecture (a cross build given this
# machine's freeglut) can say so instead of failing a later check.
#   elf_machine(OUT FILE)
#     OUT: its machine as readelf names it ("Advanced Micro Devices X86-64",
#     "AArch64", ...), or empty when FILE is not an ELF file
#   libraries_for_another_machine(OUT TARGET FILE...)
#     OUT: "FILE (MACHINE)" for each FILE that is for another machine than the
#     one the compiler builds for, or empty; TARGET: that machine

include(${CMAKE_CURRENT_LIST_DIR}/Rows.cmake)

function(elf_machine out file)
  set(${out} "" PARENT_SCOPE)
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    return()
  endif()
  # e_ident (16 bytes) and e_type (2) come before e_machine.
  file(READ "${file}" header LIMIT 20 HEX)
  if(NOT header MATCHES "^7f454c46")
    return()
  endif()
  string(SUBSTRING "${header}" 10 2 byte_order)  # EI_DATA: 01 little-endian, 02 big-endian
  string(SUBSTRING "${header}" 36 2 first)
  string(SUBSTRING "${header}" 38 2 second)
  if(byte_order STREQUAL "01")
    math(EXPR number "0x${second}${first}")
  else()
    math(EXPR number "0x${first}${second}")
  endif()
  set(names "2|Sparc" "3|Intel 80386" "8|MIPS R3000" "20|PowerPC" "21|PowerPC64" "22|IBM S/390" "40|ARM"
            "43|Sparc v9" "62|Advanced Micro Devices X86-64" "183|AArch64" "243|RISC-V" "258|LoongArch")
  set(name "ELF machine ${number}")
  foreach(entry ${names})
    row_fields("${entry}" code machine)
    if(code EQUAL number)
      set(name "${machine}")
    endif()
  endforeach()
  set(${out} "${name}" PARENT_SCOPE)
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
