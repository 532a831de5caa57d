#!/usr/bin/env bash
# The web page of a game that has connected its mouse and its keyboard as
# docs/changing.md says, for the tests of input in a jam page's iframe: a
# clone of the work tree in WORK with those sections' examples applied,
# built by script/web with the fonts of FONTS; its page is
# WORK/clone/build-web/index.html.
#   input_page.sh SOURCE WORK FONTS
set -euo pipefail
source=$1 work=$2 fonts=$3
rm -rf "$work"
source "$source/kit/check/tests/scripts/clone.sh"
clone_work_tree "$source" "$work/clone"
"$source/kit/check/tests/scripts/doc_examples.py" --apply "$work/clone" docs/changing.md "Connecting the mouse" \
  "Connecting the keyboard"
cd "$work/clone"
WEB_FONTS=$fonts script/web --build >"$work/web.log" 2>&1 || {
  cat "$work/web.log"
  exit 1
}
echo "input page: $work/clone/build-web/index.html"
