# wrap_lines(VAR TEXT WIDTH): TEXT with each line longer than WIDTH
# characters (letters, not bytes: "é" is one) broken at its spaces where
# they allow, the rest of the line indented as its first, and a list item's
# ("- ", "* ") under its text. Lines that fit are kept as written, so that a
# template's author writes a paragraph as one line or wrapped, and the width
# holds whatever the names put into it are.

string(ASCII 128 _wrap_continuation_first)
string(ASCII 191 _wrap_continuation_last)

function(_wrap_length var text)
  string(REGEX REPLACE "[${_wrap_continuation_first}-${_wrap_continuation_last}]" "" letters "${text}")
  string(LENGTH "${letters}" length)
  set(${var} ${length} PARENT_SCOPE)
endfunction()

function(wrap_lines var text width)
  # Lines and words are CMake lists: a text's own ";" is held as ASCII's
  # unit separator meanwhile.
  string(ASCII 31 separator)
  string(REPLACE ";" "${separator}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(out "")
  set(first TRUE)
  foreach(line IN LISTS lines)
    if(NOT first)
      string(APPEND out "\n")
    endif()
    set(first FALSE)
    _wrap_length(length "${line}")
    if(length LESS_EQUAL width)
      string(APPEND out "${line}")
      continue()
    endif()
    # (Matched after a letter of its own: CMake refuses a match of nothing.)
    string(REGEX MATCH "^x *([-*] )?" lead "x${line}")
    string(SUBSTRING "${lead}" 1 -1 lead)
    string(REGEX REPLACE "." " " next "${lead}")
    string(LENGTH "${lead}" lead_length)
    string(SUBSTRING "${line}" ${lead_length} -1 rest)
    string(REPLACE " " ";" words "${rest}")
    set(current "${lead}")
    set(empty TRUE)
    foreach(word IN LISTS words)
      _wrap_length(length "${current} ${word}")
      if(empty)
        string(APPEND current "${word}")
        set(empty FALSE)
      elseif(length GREATER width)
        string(APPEND out "${current}\n")
        set(current "${next}${word}")
      else()
        string(APPEND current " ${word}")
      endif()
    endforeach()
    string(APPEND out "${current}")
  endforeach()
  string(REPLACE "${separator}" ";" out "${out}")
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# wrap_file(FILE WIDTH): FILE's lines so wrapped, written back when that
# changes them.
function(wrap_file file width)
  file(READ ${file} text)
  wrap_lines(wrapped "${text}" ${width})
  if(NOT wrapped STREQUAL text)
    file(WRITE ${file} "${wrapped}")
  endif()
endfunction()
