#!/usr/bin/env bash
# Text in a language of the developer's, as docs/changing.md's "Text in your
# language" and "Making it your game" write it, then built and run by
# kit/check/tests/scripts/doc_examples.py, natively, on the web and for Windows: an
# entry, "Options" renamed TEXT in main.cpp and game/screens/menu.h, or the
# title, TEXT in game/Identity.cmake and main.cpp. A TEXT of Latin-1's
# letters must pass, its frame the one the font draws for the letters
# written and its window titled as written; any other must stop the build,
# saying SEEN.
#   languages_test.sh SOURCE WORK entry|title TEXT pass|refused [SEEN]
set -euo pipefail
source=$1 work=$2 kind=$3 text=$4 outcome=$5 seen=${6:-}
rm -rf "$work"
mkdir -p "$work"
doc=$work/doc.md
if [[ $kind == entry ]]; then
  cat >"$doc" <<MD
# A doc

## In another language

\`\`\`cpp
// game/main.cpp, in display(), in place of the line with ("Options")
glutBitmapString(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>("$text"));
\`\`\`

\`\`\`cpp
// game/screens/menu.h, in mainMenu's labels, in place of the line with {"Options", 250, 200},
{"$text", 250, 200},
\`\`\`
MD
  refusal="the text \"$text\" $seen that freeglut's bitmap fonts lack"
  tests="Menu.FirstFrame*"
else
  cat >"$doc" <<MD
# A doc

## In another language

\`\`\`cmake
# game/Identity.cmake, each line in place of the one setting its variable
set(GAME_TITLE "$text")
\`\`\`

\`\`\`cpp
// game/main.cpp, in main(), in place of the line with glutCreateWindow(
glutCreateWindow("$text");
\`\`\`
MD
  refusal="The title \"$text\" (GAME_TITLE in game/Identity.cmake) $seen that freeglut's bitmap fonts lack"
  tests="Menu.Opens*:Menu.FirstFrame*"
fi
source "$source/kit/check/tests/scripts/outcome.sh"
examples=("$source/kit/check/tests/scripts/doc_examples.py" "$source" "$work/examples" "$doc" "In another language"
  "all|$tests|pass")
if [[ $outcome == pass ]]; then
  outcome "the $kind \"$text\"" pass "and on the web and Windows" "${examples[@]}"
else
  outcome "the $kind \"$text\": the refusal" fail "$refusal" "${examples[@]}"
fi
rm -rf "$work"
exit "$failed"
