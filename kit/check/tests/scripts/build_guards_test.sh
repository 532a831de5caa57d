#!/usr/bin/env bash
# The build's own guards, each tripped by the input it exists for and
# required to say so: row_fields (kit/ship/cmake/Rows.cmake) on a row with too few and
# too many fields, setting (kit/ship/cmake/Settings.cmake) on one setting given
# two values, each in a small project configured in WORK; script/lib.sh's
# artifact on a step whose artifact is missing, and quietly on a failing step;
# and the readers of the tables, kit/ship/cmake/architectures.txt,
# kit/check/harness/display_servers.txt and kit/ship/packaging/artifacts.txt, as the build and
# the scripts read them, through script/lib.sh's one reader, on a row without its fields, a name without a row, a
# display server's programs without a package each or with no tier, and an
# artifact for each architecture; the check of main.cpp's texts on Latin-1's
# letters and on a file that is not UTF-8.
#   build_guards_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work"

source "$source/kit/check/tests/scripts/outcome.sh"
# A project of its own in WORK/NAME, its CMakeLists.txt these lines.
project_of() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(guard LANGUAGES NONE)\nlist(APPEND CMAKE_MODULE_PATH \"%s/kit/ship/cmake\")\n' \
    "$source" >"$work/$name/CMakeLists.txt"
  printf '%s\n' "$@" >>"$work/$name/CMakeLists.txt"
}
# Configures the project in WORK/NAME.
# shellcheck disable=SC2317 # called through outcome's "$@"
configure() { cmake -S "$work/$1" -B "$work/$1/build"; }

# shellcheck disable=SC2016 # CMake's ${...}, for CMake to expand
project_of rows 'include(Rows)' 'row_fields("a|b" first second)' 'message(STATUS "first=${first} second=${second}")'
outcome "row_fields on a row of as many fields as named" pass "first=a second=b" configure rows
project_of too_few 'include(Rows)' 'row_fields("a|b" first second third)'
outcome "row_fields on a row with a field too few" fail \
  'row_fields: "a|b" has 2 fields, not 3 (first;second;third)' configure too_few
project_of too_many 'include(Rows)' 'row_fields("a|b|c" first second)'
outcome "row_fields on a row with a field too many" fail \
  'row_fields: "a|b|c" has 3 fields, not 2 (first;second)' configure too_many
# A test's row without its sources: the one file named after it, in the
# folder or below; none, or two, stop configuring, naming the file.
project_of no_source 'include(HarnessTest)' 'harness_test(NAME no-such-test)'
outcome "harness_test with no file named after it" fail \
  "harness_test(no-such-test): 0 files named no_such_test.cpp in $work/no_source and below it" configure no_source
project_of two_sources 'include(HarnessTest)' 'unit_test(NAME two-test)'
mkdir -p "$work/two_sources/a" "$work/two_sources/b"
touch "$work/two_sources/a/two_test.cpp" "$work/two_sources/b/two_test.cpp"
outcome "unit_test with two files named after it" fail \
  "unit_test(two-test): 2 files named two_test.cpp in $work/two_sources and below it (a/two_test.cpp;b/two_test.cpp)" \
  configure two_sources
project_of same 'include(Settings)' 'setting(TOOL /usr/bin/a)' 'setting(TOOL /usr/bin/a)'
outcome "setting given one value twice" pass "Generating done" configure same
project_of two 'include(Settings)' 'setting(TOOL /usr/bin/a)' 'setting(TOOL /usr/bin/b)'
outcome "setting given two values" fail \
  'setting(TOOL): set to "/usr/bin/a" already, not "/usr/bin/b"' configure two

# The identity's title, which the window must show as written: Latin-1's
# letters pass, apostrophes, ampersands, percent signs and a leading dash
# too; a letter beyond Latin-1 or a control character is refused, named, with
# what works, when configuring and when a script reads the identity; and so
# is each character a Windows folder's name or the installer's script cannot
# take, and a trailing dot or space.
titled() {
  mkdir -p "$work/$1/kit/ship/cmake" "$work/$1/game" "$work/$1/script"
  cp "$source/script/lib.sh" "$work/$1/script/"
  cp "$source/kit/ship/cmake/Latin1Text.cmake" "$source/kit/ship/cmake/Identity.cmake" "$work/$1/kit/ship/cmake/"
  awk -v title="$2" '/^set\(GAME_TITLE / { gsub(/["\\]/, "\\\\&", title); print "set(GAME_TITLE \"" title "\")"; next } { print }' \
    "$source/game/Identity.cmake" >"$work/$1/game/Identity.cmake"
  # shellcheck disable=SC2016 # CMake's ${...}, for CMake to expand
  project_of "$1" "include(\"$work/$1/kit/ship/cmake/Identity.cmake\")" 'message(STATUS "title=${GAME_TITLE}")'
}
titled ascii "-Tom & Jerry's Menu (1-2), 100%"
outcome "a title of printable ASCII" pass "title=-Tom & Jerry's Menu (1-2), 100%" configure ascii
outcome "a script reading a title of printable ASCII" pass "-Tom & Jerry's Menu (1-2), 100%" \
  bash -c "source '$work/ascii/script/lib.sh'; identity TITLE"
# "what it holds; the title; how the refusal names it"
# shellcheck disable=SC2016 # a dollar sign, as written
for row in 'a backslash;Tom\Jerry;"\"' 'a slash;Tom/Jerry;"/"' 'a colon;Game: Menu;":"' 'a star;Game*;"*"' \
  'a question mark;Game?;"?"' 'a quote;The "Menu";"""' 'a less-than sign;<Menu>;"<"' 'a bar;Game|Menu;"|"' \
  'a dollar sign;Game $1;"$"' 'a trailing dot;Game Menu.;a trailing "."' 'a trailing space;Game Menu ;a trailing " "'; do
  IFS=';' read -r what title named <<<"$row"
  titled unsafe "$title"
  outcome "a title with $what" fail "The title \"$title\" (GAME_TITLE in game/Identity.cmake) holds $named, which the Windows build cannot take" \
    configure unsafe
done
# A semicolon, which this table's rows are split at.
titled unsafe "Game; Menu"
outcome "a title with a semicolon" fail \
  "The title \"Game; Menu\" (GAME_TITLE in game/Identity.cmake) holds \";\", which the Windows build cannot take" \
  configure unsafe
titled latin1 "Étoile de Noël, Åsa's Menú"
outcome "a title of Latin-1's letters" pass "title=Étoile de Noël, Åsa's Menú" configure latin1
outcome "a script reading a title of Latin-1's letters" pass "Étoile de Noël, Åsa's Menú" \
  bash -c "source '$work/latin1/script/lib.sh'; identity TITLE"
# "the title; how the refusal names it"
for row in "Звезда;holds \"З\", a letter that freeglut's bitmap fonts lack" \
  "Étoile — Menu;holds \"—\", a letter that freeglut's bitmap fonts lack" \
  $'Game\tMenu;holds a control character'; do
  IFS=';' read -r title named <<<"$row"
  titled other "$title"
  refusal="The title \"$title\" (GAME_TITLE in game/Identity.cmake) $named"
  outcome "a title of \"$title\" configured" fail "$refusal" configure other
  outcome "a title of \"$title\" read by a script" fail "$refusal" \
    bash -c "source '$work/other/script/lib.sh'; identity TITLE; echo still running"
done
titled other "Звезда"
outcome "the refusal says what works" fail "they hold Latin-1 (U+0020 to U+00FF)" configure other

# script/lib.sh's steps, in a shell of their own.
lib() { bash -c "set -euo pipefail; cd '$source'; source script/lib.sh; $1"; }
touch "$work/made.deb"
outcome "artifact of a step that made it" pass "package: $work/made.deb" lib "artifact package '$work/made.deb'"
outcome "artifact of a step that did not" fail "package: expected $work/missing.deb, which the build did not make" \
  lib "artifact package '$work/missing.deb'; echo still running"
outcome "quietly on a failing step shows its log and stops" fail "the step's words" \
  lib "quietly '$work/step.log' sh -c 'echo \"the step'\"'\"'s words\"; exit 3'; echo still running"
[[ $(lib "artifact package '$work/missing.deb'; echo still running" 2>&1) != *"still running"* ]] ||
  { echo "FAIL: artifact let the script go on"; failed=1; }

# The tables' readers, each beside tables of its own in a copy of their
# folders: an architecture's row, a display server's and the artifacts', with
# the identity's names.
tables() {
  mkdir -p "$work/$1/kit/ship/cmake" "$work/$1/script" "$work/$1/kit/check/harness" "$work/$1/kit/ship/packaging" "$work/$1/game"
  cp "$source/kit/ship/cmake/Architectures.cmake" "$source/kit/ship/cmake/DisplayServers.cmake" "$source/kit/ship/cmake/Rows.cmake" \
    "$source/kit/ship/cmake/Artifacts.cmake" "$source/kit/ship/cmake/Identity.cmake" "$source/kit/ship/cmake/Latin1Text.cmake" "$work/$1/kit/ship/cmake/"
  cp "$source/game/Identity.cmake" "$work/$1/game/"
  cp "$source/script/lib.sh" "$work/$1/script/"
  printf '# a comment\n\n%s\n' "$2" >"$work/$1/kit/ship/cmake/architectures.txt"
  printf '# a comment\n\n%s\n' "$3" >"$work/$1/kit/check/harness/display_servers.txt"
  printf '# a comment\n\n%s\n' "${5:-$artifacts}" >"$work/$1/kit/ship/packaging/artifacts.txt"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(guard LANGUAGES NONE)\nlist(APPEND CMAKE_MODULE_PATH \"%s\")\ninclude(Identity)\n%s\n' \
    "$work/$1/kit/ship/cmake" "$4" >"$work/$1/CMakeLists.txt"
}
# shellcheck disable=SC2317 # called through outcome's "$@"
in_table() { bash -c "set -euo pipefail; source '$work/$1/script/lib.sh'; $2"; }
# The row's fields all differ, so that a reader taking one for another is seen.
row="x86 | i686-linux-gnu | i386-linux-gnu | qemu-i386-static | Intel 80386 | PCs, 32-bit"
server="nested | Xnested | Xnest Xephyr | xnest xserver-xephyr+xserver-xephyr-glamor | test
plain | Xplain | Xplain | xserver-plain | run"
artifacts="zip | script/zip | out/@NAME@-@VERSION@.zip | Anywhere: \`@FILE@\`.
deb-@ARCH@ | script/cross @ARCH@ | out-@ARCH@/@NAME@_@VERSION@_@ARCH@.deb | @SYSTEMS@ & more: \`@FILE@\`."
name=$(cmake -P "$source/kit/ship/cmake/Identity.cmake" | sed -n 's/^NAME=//p')
version=$(cmake -P "$source/kit/ship/cmake/Identity.cmake" | sed -n 's/^VERSION=//p')
# shellcheck disable=SC2016 # CMake's ${...}, for CMake to expand
read_servers='include(DisplayServers)
display_servers(rows ${CMAKE_SOURCE_DIR}/kit/check/harness/display_servers.txt)
message(STATUS "rows: ${rows}")'
# shellcheck disable=SC2016 # CMake's ${...}, for CMake to expand
tables good "$row" "$server" 'include(Architectures)
cross_architecture(x86)
message(STATUS "${ARCHITECTURE_TRIPLET}/${ARCHITECTURE_MULTIARCH}/${ARCHITECTURE_QEMU}/${ARCHITECTURE_MACHINE}/${ARCHITECTURE_SYSTEMS}")'"
$read_servers"
tables unknown "$row" "$server" 'include(Architectures)
cross_architecture(vax)'
fields_seen="i686-linux-gnu/i386-linux-gnu/qemu-i386-static/Intel 80386/PCs, 32-bit"
outcome "Architectures.cmake on a row" pass "$fields_seen" \
  configure good
outcome "Architectures.cmake on a name without a row" fail \
  "no row for the architecture vax in kit/ship/cmake/architectures.txt: its rows are x86" configure unknown
# shellcheck disable=SC2016 # expanded by the shell in_table starts
outcome "lib.sh's architecture on a row" pass "$fields_seen" \
  in_table good 'architecture x86; echo "$triplet/$multiarch/$qemu/$machine/$systems"'
outcome "lib.sh's architecture on a name without a row" fail \
  "no row for the architecture vax in kit/ship/cmake/architectures.txt: its rows are x86" \
  in_table good 'architecture vax; echo still running'
outcome "DisplayServers.cmake on its rows" pass \
  "rows: nested|Xnested|Xnest Xephyr|xnest xserver-xephyr+xserver-xephyr-glamor|test;plain|Xplain|Xplain|xserver-plain|run" configure good
outcome "lib.sh's display_server_packages on a tier's rows" pass "xnest xserver-xephyr xserver-xephyr-glamor" \
  in_table good 'display_server_packages test | paste -sd" "'
for fault in "a field too few|${row% |*}" "an empty field|${row/qemu-i386-static /}" "a field too many|$row | more"; do
  what=${fault%%|*} line=${fault#*|}
  tables short "$line" "$server" 'include(Architectures)
cross_architectures(names)'
  outcome "Architectures.cmake on a row with $what" fail \
    "kit/ship/cmake/architectures.txt:3: a row of 6 fields (name | triplet | multiarch | qemu | ELF machine | systems), not \"$line\"" \
    configure short
  outcome "lib.sh's architectures on a row with $what" fail \
    "kit/ship/cmake/architectures.txt:3: a row of 6 fields (name | triplet | multiarch | qemu | ELF machine | systems), not \"$line\"" \
    in_table short 'architectures; echo still running'
done
# The artifacts: a row each, one for each architecture where it names @ARCH@.
# shellcheck disable=SC2016 # CMake's ${...}, for CMake to expand
tables artifacts "$row" "$server" 'include(Artifacts)
artifact_file(zip zip)
artifact_file(deb deb-x86)
message(STATUS "${zip} ${deb}")'
outcome "Artifacts.cmake on its rows" pass "out/$name-$version.zip out-x86/${name}_${version}_x86.deb" \
  configure artifacts
tables no_artifact "$row" "$server" 'include(Artifacts)
artifact_file(none deb-vax)'
outcome "Artifacts.cmake on a name without a row" fail \
  "no artifact deb-vax in kit/ship/packaging/artifacts.txt: its artifacts are zip deb-x86" configure no_artifact
outcome "lib.sh's artifacts on its rows" pass \
  "zip|script/zip|out/$name-$version.zip|Anywhere: \`$name-$version.zip\`. deb-x86|script/cross x86|out-x86/${name}_${version}_x86.deb|PCs, 32-bit & more: \`${name}_${version}_x86.deb\`." \
  in_table artifacts artifacts
outcome "lib.sh's artifact_path on a name without a row" fail \
  "no artifact deb-vax in kit/ship/packaging/artifacts.txt: its artifacts are zip deb-x86" \
  in_table artifacts 'artifact_path deb-vax; echo still running'
line="zip | script/zip | out/@NAME@.zip"
tables short "$row" "$server" 'include(Artifacts)
artifact_file(zip zip)' "$line"
outcome "Artifacts.cmake on a row with a field too few" fail \
  "kit/ship/packaging/artifacts.txt:3: a row of 4 fields (name | made by | file | release notes' line), not \"$line\"" \
  configure short
outcome "lib.sh's artifacts on a row with a field too few" fail \
  "kit/ship/packaging/artifacts.txt:3: a row of 4 fields (name | made by | file | release notes' line), not \"$line\"" \
  in_table short 'artifacts; echo still running'
# A display server's faults, the table's shape and its rows' own, as the
# build and the scripts read them, through the one reader.
fields="name | class | programs | Debian packages | tier"
line="nested | Xnested | Xnest | xnest"
tables short "$row" "$line" "$read_servers"
outcome "DisplayServers.cmake on a row with a field too few" fail \
  "$work/short/kit/check/harness/display_servers.txt:3: a row of 5 fields ($fields), not \"$line\"" configure short
outcome "lib.sh's display_server_packages on a row with a field too few" fail \
  "kit/check/harness/display_servers.txt:3: a row of 5 fields ($fields), not \"$line\"" \
  in_table short 'display_server_packages test; echo still running'
tables unpaired "$row" "nested | Xnested | Xnest Xephyr | xnest | test" "$read_servers"
outcome "DisplayServers.cmake on programs without a package each" fail \
  "$work/unpaired/kit/check/harness/display_servers.txt: the display server nested's programs (Xnest Xephyr) and Debian packages (xnest) do not pair up, a package for each program" \
  configure unpaired
tables tier "$row" "nested | Xnested | Xnest | xnest | tests" "$read_servers"
outcome "DisplayServers.cmake on a tier that is none" fail \
  "$work/tier/kit/check/harness/display_servers.txt: the display server nested is needed by the tier \"tests\", not run or test" \
  configure tier
outcome "lib.sh's display_server_packages on programs without a package each" fail \
  "kit/check/harness/display_servers.txt: the display server nested's programs (Xnest Xephyr) and Debian packages (xnest) do not pair up" \
  in_table unpaired 'display_server_packages test; echo still running'
outcome "lib.sh's display_server_packages on a tier that is none" fail \
  "kit/check/harness/display_servers.txt: the display server nested is needed by the tier \"tests\", not run or test" \
  in_table tier 'display_server_packages test; echo still running'

# The check of main.cpp's texts (kit/ship/cmake/Latin1Text.cmake): Latin-1's letters
# in UTF-8 pass; a file saved in Latin-1 itself is not UTF-8, and is refused.
# shellcheck disable=SC2317 # called through outcome's "$@"
check_text() { cmake -DSOURCE="$work/$1.cpp" -DSTAMP="$work/$1.stamp" -P "$source/kit/ship/cmake/Latin1Text.cmake"; }
printf 'const char* label = "Paramètres";\n' >"$work/latin1_letters.cpp"
outcome "Latin1Text.cmake on Latin-1's letters in UTF-8" pass "" check_text latin1_letters
outcome "Latin1Text.cmake touches its stamp when they pass" pass "" test -f "$work/latin1_letters.stamp"
printf 'int x;\nconst char* label = "Param\350tres";\n' >"$work/not_utf8.cpp"
outcome "Latin1Text.cmake on a file that is not UTF-8" fail \
  "not_utf8.cpp:2: the text \"Param" check_text not_utf8
outcome "Latin1Text.cmake names bytes that are not UTF-8" fail "holds bytes that are not UTF-8 (save the file as UTF-8)" \
  check_text not_utf8
rm -rf "$work"
exit "$failed"
