# The program's text as freeglut's bitmap fonts and the window's title take
# it: Latin-1, a byte a letter (U+0020 to U+00FF: ASCII and the letters of
# French, Spanish, German, the Nordic languages, Portuguese and Italian). The
# source is UTF-8, as every editor saves it; GCC writes its texts into the
# program in Latin-1 (GAME_TEXT_OPTIONS, -fexec-charset), and the web build's
# text layer reads UTF-8 (kit/ship/web/text.cpp).
#
# latin1_fault(TEXT OUT): OUT is empty when TEXT holds only such letters, and
# otherwise says which letter it holds that the fonts lack.
#
# In script mode, cmake -DSOURCE=FILE -DSTAMP=FILE -P kit/ship/cmake/Latin1Text.cmake
# checks every string literal of SOURCE, stopping the build at the first
# text with such a letter, naming its line, the text and the letter, and
# touches STAMP when all are shown as written.

string(ASCII 128 continuation_first)
string(ASCII 191 continuation_last)
string(ASCII 194 latin1_lead_first)
string(ASCII 195 latin1_lead_last)
string(ASCII 196 beyond_lead_first)
string(ASCII 244 beyond_lead_last)

function(latin1_fault text out)
  string(REGEX REPLACE "[ -~]" "" beyond "${text}")
  string(REGEX REPLACE "[${latin1_lead_first}${latin1_lead_last}][${continuation_first}-${continuation_last}]" ""
         beyond "${beyond}")
  if(beyond STREQUAL "")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCH "^.[${continuation_first}-${continuation_last}]*" letter "${beyond}")
  if(letter MATCHES "^[${beyond_lead_first}-${beyond_lead_last}][${continuation_first}-${continuation_last}]+$")
    set(what "\"${letter}\", a letter")
  else()
    set(what "bytes that are not UTF-8 (save the file as UTF-8), and")
  endif()
  string(CONCAT fault "holds ${what} that freeglut's bitmap fonts lack: they hold Latin-1 (U+0020 to U+00FF), the "
         "letters of ASCII and of French, Spanish, German, the Nordic languages, Portuguese and Italian; a game in "
         "another script draws its text itself (docs/changing.md)")
  set(${out} "${fault}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  file(READ "${SOURCE}" content)
  # Semicolons would split CMake's lists; no letter is lost without them.
  string(REPLACE ";" "," content "${content}")
  string(REGEX MATCHALL "\"([^\"\\\\\n]|\\\\.)*\"" literals "${content}")
  foreach(literal IN LISTS literals)
    latin1_fault("${literal}" fault)
    if(fault)
      string(FIND "${content}" "${literal}" at)
      string(SUBSTRING "${content}" 0 ${at} before)
      string(REGEX MATCHALL "\n" lines "${before}")
      list(LENGTH lines line)
      math(EXPR line "${line} + 1")
      message(FATAL_ERROR "${SOURCE}:${line}: the text ${literal} ${fault}.")
    endif()
  endforeach()
  file(TOUCH "${STAMP}")
endif()
