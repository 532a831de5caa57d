#!/usr/bin/env bash
# A developer adds their copyright lines, in each form, with letters beyond
# ASCII, quotes and an ampersand, above the original, as docs/changing.md
# asks: in a clone of the work tree as it stands with those lines added to
# LICENSE, configuring the Debian package fills every line into its copyright
# file, and building the Windows program (when FREEGLUT, the
# static freeglut of script/windows, is given) into the player's readme and
# the .exe's LegalCopyright.
#   copyright_test.sh SOURCE WORK [FREEGLUT]
set -euo pipefail
source=$1 work=$2 freeglut=${3:-}

rm -rf "$work"
clone=$work/clone
source "$source/kit/check/tests/scripts/clone.sh"
clone_work_tree "$source" "$clone"
# The forms a developer writes: with "(c)", with the sign, with neither.
added=$'Copyright (c) 2031 Lunar Works & Zoë Brontë — who made it their game\nCopyright © 2030 Étoile Studio\nCopyright 2029 "Quoted" Games'
# Above the first, written as given: awk, where sed would read its "&".
awk -v added="$added" '!done && /^Copyright / { print added; done = 1 } 1' "$source/LICENSE" >"$clone/LICENSE"
mapfile -t lines < <(grep '^Copyright ' "$clone/LICENSE")
name=$(cd "$clone" && cmake -P kit/ship/cmake/Identity.cmake | sed -n 's/^NAME=//p')

failed=0
# expect WHAT FILE LINE...: FILE, as configuring filled it, holds each LINE.
# The lines are the clone's LICENSE's: the added one and every one before it.
expect() {
  local what=$1 file=$2
  shift 2
  for line in "$@"; do
    if ! grep -qF -- "$line" "$file"; then
      echo "FAIL: $what ($file) lacks \"$line\":"
      cat "$file"
      failed=1
      return
    fi
  done
  echo "ok: $what holds every copyright line"
}
configure() {
  local preset=$1
  shift
  if ! (cd "$clone" && cmake --preset "$preset" -B "$work/$preset" "$@") >"$work/$preset.log" 2>&1; then
    cat "$work/$preset.log"
    exit 1
  fi
}

configure package
# Debian's field holds each without the word, and without "(c)".
debian=()
for line in "${lines[@]}"; do
  [[ $line == "Copyright (c) "* ]] && debian+=("${line#Copyright (c) }") || debian+=("${line#Copyright }")
done
expect "the Debian copyright file" "$work/package/copyright" "${debian[@]}"
if [[ -n $freeglut ]]; then
  configure windows -DFreeGLUT_DIR="$freeglut/lib/cmake/FreeGLUT"
  expect "the player's readme" "$work/windows/README.txt" "${lines[@]}"
  # Letters beyond ASCII: the readme and the licence marked as UTF-8 for Notepad, with its line endings.
  for text in README.txt LICENSE.txt; do
    if [[ $(head -c3 "$work/windows/$text" | od -An -tx1 | tr -d ' ') != efbbbf ]] ||
      grep -q $'[^\r]$' <(tail -c +4 "$work/windows/$text"); then
      echo "FAIL: $text: expected a UTF-8 byte-order mark and CRLF line endings:"
      head -3 "$work/windows/$text" | od -c | head -5
      failed=1
    else
      echo "ok: $text is marked as UTF-8, with CRLF line endings"
    fi
  done
  # The .exe's version information, as Windows reads it: UTF-16 strings.
  if ! cmake --build "$work/windows" >"$work/windows.log" 2>&1; then
    cat "$work/windows.log"
    exit 1
  fi
  wrestool -x --raw --type=16 "$work/windows/$name.exe" |
    python3 -c 'import sys; print(sys.stdin.buffer.read().decode("utf-16-le", "replace"))' >"$work/legal-copyright"
  expect "the .exe's version information" "$work/legal-copyright" "${lines[@]}"
fi
rm -rf "$work"
exit "$failed"
