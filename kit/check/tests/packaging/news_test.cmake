# The reading of the release notes (kit/ship/cmake/News.cmake), in script mode on
# notes files of its own: each fault it exists to catch stops it with its
# own message, naming the file and the line, what AppStream's reader refuses
# among them; and what it reads from a good file (notes plain, continued,
# commented and quoted), the release notes and the AppStream releases, is
# what appstreamcli news-to-metainfo reads from the same file; and the
# example of docs/releasing.md.
#   cmake -DSOURCE=dir -DWORK=dir -DAPPSTREAMCLI=program -DDPKG_PARSECHANGELOG=program -P news_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(identity ${WORK}/Identity.cmake)
file(WRITE ${identity} "set(GAME_TITLE \"A Game\")\nset(GAME_VERSION 0.2.0)\n")

# Notes as AppStream reads them: "&", "<" and ";" as written; a continued
# line joined with a space, a " #" on it beginning a comment; a quoted
# note's escapes, and its continued line.
set(good "---\nVersion: 0.2.0\nDate: 2027-01-15\nDescription:\n- Options opens a screen of its own & <more>; see.\n- A note continued\n  on a second line # not in the notes\n- \"Fixed: the \\\"Options\\\" entry, Caf\\u00e9.\"\n- \"A quoted note\n  continued.\"\n---\nVersion: 0.1.0\nDate: 2026-12-22\nDescription:\n- The first.\n")
set(older "---\nVersion: 0.1.0\nDate: 2026-12-22\nDescription:\n- The first.\n")
# Each case: its name, the notes file, and what the reader must stop saying
# (NEWS stands for the file's path).
set(failures "")
set(news ${WORK}/NEWS)
function(stops name text expected)
  file(WRITE ${news} "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DNEWS=${news} -DIDENTITY=${identity} -P ${SOURCE}/kit/ship/cmake/News.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REPLACE "NEWS" "${news}" expected "${expected}")
  # CMake wraps a message's lines at spaces.
  string(REGEX REPLACE "[ \n]+" " " said "${errors}")
  string(FIND "${said}" "${expected}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    set(failures "${failures}${name}: expected the reader to stop saying \"${expected}\"; it exited ${status} saying:\n${output}${errors}\n" PARENT_SCOPE)
  else()
    message(STATUS "ok: ${name}")
  endif()
endfunction()
stops(version_not_the_identitys "${older}"
      "The version is 0.2.0 in ${identity} (GAME_VERSION), but the newest release in NEWS is 0.1.0")
stops(releases_oldest_first "${older}---\nVersion: 0.2.0\nDate: 2027-01-15\nDescription:\n- Next.\n"
      "NEWS:6: the release 0.2.0 is listed below 0.1.0; the releases go newest first")
stops(an_older_release_dated_later "---\nVersion: 0.2.0\nDate: 2026-12-01\nDescription:\n- Next.\n${older}"
      "NEWS:8: the release 0.1.0 is dated 2026-12-22, after 0.2.0's 2026-12-01")
stops(a_day_the_month_lacks "---\nVersion: 0.2.0\nDate: 2027-02-29\nDescription:\n- Next.\n"
      "NEWS:3: the date \"2027-02-29\" is no day of the calendar")
stops(a_date_in_another_form "---\nVersion: 0.2.0\nDate: 15 January 2027\nDescription:\n- Next.\n"
      "NEWS:3: the date \"15 January 2027\" is not written YYYY-MM-DD")
stops(a_release_without_a_date "---\nVersion: 0.2.0\nDescription:\n- Next.\n"
      "NEWS:1: the release 0.2.0 has no Date")
stops(a_release_without_notes "---\nVersion: 0.2.0\nDate: 2027-01-15\nDescription:\n"
      "NEWS:1: the release 0.2.0 has no notes under Description")
stops(two_releases_without_a_separator "---\nVersion: 0.2.0\nDate: 2027-01-15\nDescription:\n- Next.\nVersion: 0.1.0\n"
      "NEWS:6: a second Version in the release begun at line 1; each release begins with ---")
# What AppStream's reader refuses is refused, naming the line from which it cannot read.
stops(a_note_that_yaml_reads_as_a_mapping "---\nVersion: 0.2.0\nDate: 2027-01-15\nDescription:\n- Fixed: the crash.\n"
      "NEWS:5: AppStream cannot read this line as YAML")
stops(a_continued_note_holding_a_colon "---\nVersion: 0.2.0\nDate: 2027-01-15\nDescription:\n- Fixed\n  the crash: at last.\n- Next.\n"
      "NEWS:6: AppStream cannot read this line as YAML (Unable to parse YAML: mapping values are not allowed in this context)")
stops(a_line_of_another_form "---\nVersion: 0.2.0\nDate: 2027-01-15\nNotes: the first\n"
      "NEWS:4: \"Notes: the first\" is none of ---, Version:, Date:, Description:")
stops(a_version_of_another_form "---\nVersion: v0.2\nDate: 2027-01-15\nDescription:\n- Next.\n"
      "NEWS:2: the version \"v0.2\" is not numbers joined by dots")
stops(no_release "# Nothing released yet.\n"
      "NEWS: no release")

# A good file: the release notes in Markdown, and the releases as appstreamcli reads them.
file(WRITE ${news} "${good}")
execute_process(COMMAND ${CMAKE_COMMAND} -DNEWS=${news} -DIDENTITY=${identity} -P ${SOURCE}/kit/ship/cmake/News.cmake
                RESULT_VARIABLE status OUTPUT_VARIABLE notes ERROR_VARIABLE errors)
set(expected_notes "# A Game 0.2.0\n\nReleased on 2027-01-15.\n\n- Options opens a screen of its own & <more>; see.\n- A note continued on a second line\n- Fixed: the \"Options\" entry, Café.\n- A quoted note continued.\n")
if(NOT status EQUAL 0 OR NOT notes STREQUAL expected_notes)
  string(APPEND failures "release notes: expected\n${expected_notes}seen (exit ${status})\n${notes}${errors}\n")
endif()

include(${SOURCE}/kit/ship/cmake/News.cmake)
read_news(${news})
set(ours "${NEWS_RELEASES_XML}")
set(component ${WORK}/component.metainfo.xml)
file(WRITE ${component} "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<component>\n  <id>org.example.test</id>\n</component>\n")
execute_process(COMMAND ${APPSTREAMCLI} news-to-metainfo --format yaml ${news} ${component} ${WORK}/theirs.xml
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(READ ${WORK}/theirs.xml theirs)
# The listing's releases are appstreamcli's, as it puts them into a component.
string(REGEX MATCH "  <releases>.*</releases>" theirs "${theirs}")
if(NOT status EQUAL 0 OR NOT ours STREQUAL theirs)
  string(APPEND failures "the AppStream releases: ours\n${ours}\nappstreamcli news-to-metainfo's "
                         "(exit ${status})\n${theirs}${output}\n")
else()
  message(STATUS "ok: the releases as appstreamcli news-to-metainfo reads them")
endif()

# The example of docs/releasing.md, its "..." the rest of the file: read, its
# notes as written.
file(STRINGS ${SOURCE}/docs/releasing.md doc)
set(example "")
set(number 0)
set(in_example FALSE)
foreach(line IN LISTS doc)
  math(EXPR number "${number} + 1")
  if(line MATCHES "^ *```yaml$")
    set(in_example TRUE)
    set(example_line ${number})
  elseif(in_example AND line MATCHES "^ *```$")
    break()
  elseif(in_example)
    string(REGEX REPLACE "^   " "" line "${line}")
    string(APPEND example "${line}\n")
  endif()
endforeach()
string(REPLACE "---\nVersion: 0.1.0\n...\n" "${older}" example "${example}")
file(WRITE ${news} "${example}")
execute_process(COMMAND ${CMAKE_COMMAND} -DNEWS=${news} -DIDENTITY=${identity} -P ${SOURCE}/kit/ship/cmake/News.cmake
                RESULT_VARIABLE status OUTPUT_VARIABLE notes ERROR_VARIABLE errors)
string(FIND "${notes}" "\n- Options opens a screen of its own.\n" at)
if(NOT example OR NOT status EQUAL 0 OR at EQUAL -1)
  string(APPEND failures "docs/releasing.md:${example_line}: its example of NEWS, read (exit ${status}), gave\n"
                         "${notes}${errors}\nfrom\n${example}\n")
else()
  message(STATUS "ok: docs/releasing.md's example of NEWS is read as written")
endif()

# Releases of one day: the Debian changelog stamps each later one a minute
# after the one before, so that dpkg and lintian take it as newer.
file(WRITE ${news} "---\nVersion: 0.2.1\nDate: 2027-01-15\nDescription:\n- The hotfix.\n${good}")
read_news(${news})
news_debian_changelog(changelog game "A Maintainer <a@example.org>")
file(WRITE ${WORK}/changelog "${changelog}")
execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${WORK}/changelog --all --format rfc822
                RESULT_VARIABLE status OUTPUT_VARIABLE parsed ERROR_VARIABLE errors)
string(REGEX MATCHALL "Timestamp: [0-9]+" stamps "${parsed}")
set(expected_stamps "Timestamp: 1799971260;Timestamp: 1799971200;Timestamp: 1797897600")
if(NOT status EQUAL 0 OR NOT stamps STREQUAL expected_stamps)
  string(APPEND failures "the changelog of two releases dated 2027-01-15: expected the stamps ${expected_stamps}, "
                         "dpkg-parsechangelog read (exit ${status}) ${stamps}:\n${changelog}${errors}\n")
else()
  message(STATUS "ok: a second release of a day is stamped a minute after the first")
endif()

file(REMOVE_RECURSE ${WORK})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
