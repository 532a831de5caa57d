# The release notes, written once in NEWS at the top of the tree: every
# release, newest first, as AppStream's YAML form for news files, which
# `appstreamcli news-to-metainfo --format yaml` reads too. One document per
# release:
#   ---
#   Version: 0.2.0
#   Date: 2027-01-15
#   Description:
#   - A note, as players read it.
# Everything that speaks of releases is made from it here: the AppStream
# <releases>, the Debian changelog, the manual page's date, the players'
# readme and the host's release notes; dates come from the file, never from
# the build's clock. The tools do what they can: appstreamcli reads the file
# and writes the listing's <releases>, GNU date checks each day and writes
# the changelog's dates; what is left here is what no tool does: the order
# and completeness of the releases, the lines to name, the changelog's form.
#   read_news(FILE)       reads FILE with AppStream's own reader, and stops,
#                         naming file and line, on what that cannot read and
#                         on releases out of order, undated or without notes;
#                         sets NEWS_VERSIONS (newest first),
#                         NEWS_DATE_<version>, NEWS_DAYS_<version> (since
#                         1970), NEWS_NOTES_<version> (the notes, one a line)
#                         and NEWS_RELEASES_XML, the listing's <releases> as
#                         appstreamcli writes them
#   check_news_version(FILE IDENTITY VERSION)
#                         stops unless NEWS' newest release is VERSION, the
#                         identity's
#   news_debian_changelog(VAR PACKAGE MAINTAINER)
#   news_release_notes(VAR TITLE): the newest release's notes in Markdown
#   news_text(VAR)        the newest release's notes as plain text, a line
#                         a note, for a text that wraps itself (Wrap.cmake)
# In script mode (cmake -P kit/ship/cmake/News.cmake) it checks NEWS against
# game/Identity.cmake and prints the newest release's notes (script/release);
# -DNEWS=FILE -DIDENTITY=FILE read others.

include(${CMAKE_CURRENT_LIST_DIR}/Wrap.cmake)

# The next line of TEXT into LINE, and the rest back into TEXT.
macro(_news_next_line text line)
  string(FIND "${${text}}" "\n" _news_end)
  if(_news_end EQUAL -1)
    set(${line} "${${text}}")
    set(${text} "")
  else()
    string(SUBSTRING "${${text}}" 0 ${_news_end} ${line})
    math(EXPR _news_end "${_news_end} + 1")
    string(SUBSTRING "${${text}}" ${_news_end} -1 ${text})
  endif()
endmacro()

# The seconds since 1970 of a day (YYYY-MM-DD) at midnight UTC, or of
# "@SECONDS", as GNU date FORMATs them (+%s, -R), into VAR; empty where date
# reads no such day, what it said in VAR_SAID.
function(_news_date_tool var when format)
  find_program(DATE_EXECUTABLE date REQUIRED)
  if(NOT when MATCHES "^@")
    set(when "${when} 00:00 UTC")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C TZ=UTC ${DATE_EXECUTABLE} -u -d "${when}" ${format}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE said
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    set(out "")
  endif()
  set(${var} "${out}" PARENT_SCOPE)
  set(${var}_SAID "${said}" PARENT_SCOPE)
endfunction()

# Stops unless DATE is a real day written YYYY-MM-DD; its days since 1970 into VAR.
function(_news_date var date where)
  if(NOT date MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
    message(FATAL_ERROR "${where}: the date \"${date}\" is not written YYYY-MM-DD")
  endif()
  _news_date_tool(seconds "${date}" +%s)
  if(seconds STREQUAL "")
    message(FATAL_ERROR "${where}: the date \"${date}\" is no day of the calendar (date: ${seconds_SAID})")
  endif()
  math(EXPR days "${seconds} / 86400")
  set(${var} ${days} PARENT_SCOPE)
endfunction()

# The release begun at line BEGUN, checked and handed to the caller: its
# Version and Date as AppStream read them (else as written, for the message),
# its notes AppStream's.
macro(_news_end_release)
  if(DEFINED version)
    foreach(key Date Description)
      if(NOT DEFINED ${variable_${key}})
        message(FATAL_ERROR "${file}:${begun}: the release ${version} has no ${key}")
      endif()
    endforeach()
    list(LENGTH versions index)
    list(GET their_releases ${index} release)
    if(release MATCHES " version=\"([^\"]*)\"")
      set(version "${CMAKE_MATCH_1}")
    endif()
    if(release MATCHES " date=\"([0-9-]+)T")
      set(date "${CMAKE_MATCH_1}")
    endif()
    if(NOT version MATCHES "^[0-9]+(\\.[0-9]+)*$")
      message(FATAL_ERROR "${file}:${version_line}: the version \"${version}\" is not numbers joined by dots (0.2.0)")
    endif()
    _news_date(days "${date}" "${file}:${date_line}")
    if(DEFINED newer)
      if(NOT version VERSION_LESS newer)
        message(FATAL_ERROR "${file}:${begun}: the release ${version} is listed below ${newer}; "
                            "the releases go newest first")
      endif()
      if(days GREATER newer_days)
        message(FATAL_ERROR "${file}:${date_line}: the release ${version} is dated ${date}, "
                            "after ${newer}'s ${newer_date}")
      endif()
    endif()
    _news_notes(notes "${release}")
    if(notes STREQUAL "")
      message(FATAL_ERROR "${file}:${begun}: the release ${version} has no notes under Description")
    endif()
    list(APPEND versions ${version})
    set(NEWS_DATE_${version} ${date} PARENT_SCOPE)
    set(NEWS_NOTES_${version} "${notes}" PARENT_SCOPE)
    set(NEWS_DAYS_${version} ${days} PARENT_SCOPE)
    set(newer ${version})
    set(newer_date ${date})
    set(newer_days ${days})
  elseif(DEFINED date OR DEFINED notes)
    message(FATAL_ERROR "${file}:${begun}: a release without a Version")
  endif()
  unset(version)
  unset(date)
  unset(notes)
endmacro()

# The notes of one of appstreamcli's <release> elements, a line each: its
# paragraph, or its list's items, as text.
function(_news_notes var release)
  string(REGEX MATCHALL "<(p|li)>[^<]*</(p|li)>" elements "${release}")
  set(notes "")
  foreach(element IN LISTS elements)
    string(REGEX REPLACE "^<(p|li)>|</(p|li)>$" "" note "${element}")
    string(ASCII 31 separator)
    string(REPLACE "${separator}" ";" note "${note}")
    string(REPLACE "&lt;" "<" note "${note}")
    string(REPLACE "&gt;" ">" note "${note}")
    string(REPLACE "&quot;" "\"" note "${note}")
    string(REPLACE "&apos;" "'" note "${note}")
    string(REPLACE "&amp;" "&" note "${note}")
    if(notes STREQUAL "")
      set(notes "${note}")
    else()
      string(APPEND notes "\n${note}")
    endif()
  endforeach()
  set(${var} "${notes}" PARENT_SCOPE)
endfunction()

# appstreamcli news-to-metainfo's reading of FILE: its <release> elements,
# newest first, into VAR. What AppStream cannot read stops here, naming the
# first line from which it cannot: the end of the shortest beginning of the
# file that it refuses.
function(_news_appstream var file)
  find_program(APPSTREAMCLI_EXECUTABLE appstreamcli)
  if(NOT APPSTREAMCLI_EXECUTABLE)
    message(FATAL_ERROR "${file} is read by AppStream's appstreamcli, which is not found: install appstream "
                        "(Debian: appstream)")
  endif()
  execute_process(COMMAND ${APPSTREAMCLI_EXECUTABLE} news-to-metainfo --format=yaml ${file} -
                  RESULT_VARIABLE status OUTPUT_VARIABLE xml ERROR_VARIABLE said)
  if(NOT status EQUAL 0)
    string(RANDOM LENGTH 8 tag)
    if(CMAKE_SCRIPT_MODE_FILE)
      set(part /tmp)
      if(DEFINED ENV{TMPDIR})
        set(part $ENV{TMPDIR})
      endif()
    else()
      set(part ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set(part "${part}/news-${tag}")
    set(text "")
    set(number 0)
    file(READ ${file} rest)
    while(NOT rest STREQUAL "")
      _news_next_line(rest line)
      math(EXPR number "${number} + 1")
      string(APPEND text "${line}\n")
      file(WRITE ${part} "${text}")
      execute_process(COMMAND ${APPSTREAMCLI_EXECUTABLE} news-to-metainfo --format=yaml ${part} -
                      RESULT_VARIABLE part_status OUTPUT_QUIET ERROR_QUIET)
      if(NOT part_status EQUAL 0)
        break()
      endif()
    endwhile()
    file(REMOVE ${part})
    string(REGEX REPLACE "^[^:]*invalid[.] |\n$" "" said "${said}")
    if(NOT status MATCHES "^[0-9]+$")
      set(said "appstreamcli: ${status}")
    elseif(said STREQUAL "")
      set(said "appstreamcli ended with ${status}")
    endif()
    message(FATAL_ERROR "${file}:${number}: AppStream cannot read this line as YAML (${said}): \"${line}\". "
                        "Write each note as one \"- \" line, continued on lines indented by two spaces; "
                        "in double quotes when it holds \": \" or \" #\", or begins with a sign.")
  endif()
  # The listing's <releases>, as AppStream writes them.
  string(REGEX REPLACE "\n$" "" releases "${xml}")
  set(NEWS_RELEASES_XML "${releases}" PARENT_SCOPE)
  # A list of the elements: the text's own ";" (its entities' too) held as
  # ASCII's unit separator meanwhile, which no note holds.
  string(ASCII 31 separator)
  string(REPLACE ";" "${separator}" xml "${xml}")
  string(REPLACE "</release>" "</release>;" xml "${xml}")
  set(${var} "${xml}" PARENT_SCOPE)
endfunction()

function(read_news file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file}: no such file; it holds the release notes (docs/releasing.md)")
  endif()
  _news_appstream(their_releases ${file})
  set(NEWS_RELEASES_XML "${NEWS_RELEASES_XML}" PARENT_SCOPE)
  # The file's structure, line by line: its releases and their fields, for
  # what AppStream lets pass (a field missing or twice, a key of another
  # name) and for naming lines.
  file(READ ${file} text)
  set(variable_Version version)
  set(variable_Date date)
  set(variable_Description notes)
  set(versions "")
  set(number 0)
  set(begun 1)
  unset(version)
  unset(date)
  unset(notes)
  while(NOT text STREQUAL "")
    _news_next_line(text line)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*(#.*)?$" OR line MATCHES "^(- |  )")
      continue()
    elseif(line STREQUAL "---")
      _news_end_release()
      set(begun ${number})
    elseif(line MATCHES "^(Version|Date|Description):[ ]*(.*)$")
      set(key ${CMAKE_MATCH_1})
      string(STRIP "${CMAKE_MATCH_2}" value)
      if(DEFINED ${variable_${key}})
        message(FATAL_ERROR "${file}:${number}: a second ${key} in the release begun at line ${begun}; "
                            "each release begins with ---")
      endif()
      set(${variable_${key}} "${value}")
      set(${variable_${key}}_line ${number})
    else()
      message(FATAL_ERROR "${file}:${number}: \"${line}\" is none of ---, Version:, Date:, Description: "
                          "and its \"- \" notes")
    endif()
  endwhile()
  _news_end_release()
  if(NOT versions)
    message(FATAL_ERROR "${file}: no release; write one as docs/releasing.md shows")
  endif()
  set(NEWS_VERSIONS ${versions} PARENT_SCOPE)
endfunction()

function(check_news_version file identity version)
  list(GET NEWS_VERSIONS 0 newest)
  if(NOT newest STREQUAL version)
    message(FATAL_ERROR "The version is ${version} in ${identity} (GAME_VERSION), but the newest release in "
                        "${file} is ${newest}: the two must agree. Write the release's notes at the top of "
                        "${file}, or set GAME_VERSION to ${newest} (docs/releasing.md).")
  endif()
endfunction()

# The notes of VERSION, a bullet each, begun with FIRST ("- ", "  * ") and
# wrapped at WIDTH columns, continued under the bullet's text.
function(_news_bullets var version first width)
  set(out "")
  set(notes "${NEWS_NOTES_${version}}")
  while(NOT notes STREQUAL "")
    _news_next_line(notes note)
    wrap_lines(wrapped "${first}${note}" ${width})
    string(APPEND out "${wrapped}\n")
  endwhile()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# One entry a release, as dpkg-parsechangelog reads it. The file gives days:
# the first release of a day is stamped midnight UTC, each later one of the
# same day a minute after the one before, so that a same-day hotfix is newer
# than the release it mends, as Debian requires.
function(news_debian_changelog var package maintainer)
  set(oldest_first ${NEWS_VERSIONS})
  list(REVERSE oldest_first)
  set(day_before "")
  foreach(version IN LISTS oldest_first)
    if(NEWS_DATE_${version} STREQUAL day_before)
      math(EXPR minute "${minute} + 1")
    else()
      set(minute 0)
    endif()
    math(EXPR seconds_${version} "${NEWS_DAYS_${version}} * 86400 + ${minute} * 60")
    set(day_before "${NEWS_DATE_${version}}")
  endforeach()
  set(out "")
  foreach(version IN LISTS NEWS_VERSIONS)
    if(NOT out STREQUAL "")
      string(APPEND out "\n")
    endif()
    _news_bullets(bullets ${version} "  * " 80)
    string(APPEND out "${package} (${version}-1) unstable; urgency=medium\n\n${bullets}")
    # The date as Debian's changelogs write it (RFC 5322), by GNU date.
    _news_date_tool(stamp "@${seconds_${version}}" -R)
    string(APPEND out "\n -- ${maintainer}  ${stamp}\n")
  endforeach()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

function(news_release_notes var title)
  list(GET NEWS_VERSIONS 0 version)
  # Markdown joins a list item's lines itself: no wrapping.
  _news_bullets(bullets ${version} "- " 100000)
  set(${var} "# ${title} ${version}\n\nReleased on ${NEWS_DATE_${version}}.\n\n${bullets}" PARENT_SCOPE)
endfunction()

function(news_text var)
  list(GET NEWS_VERSIONS 0 version)
  _news_bullets(out ${version} "- " 100000)
  string(REGEX REPLACE "\n$" "" out "${out}")
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
  if(NOT NEWS)
    set(NEWS ${root}/game/NEWS)
  endif()
  if(NOT IDENTITY)
    set(IDENTITY ${root}/game/Identity.cmake)
  endif()
  include(${IDENTITY})
  read_news(${NEWS})
  check_news_version(${NEWS} ${IDENTITY} ${GAME_VERSION})
  news_release_notes(notes "${GAME_TITLE}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${notes}")
endif()
