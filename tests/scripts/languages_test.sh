#!/usr/bin/env bash
# A menu entry in a language of the developer's: "Options" renamed LABEL in
# main.cpp and screens/menu.h, as docs/changing.md's "Text in your language"
# does, then built and run by tests/scripts/doc_examples.py, natively, on the
# web and for Windows. A LABEL of Latin-1's letters must pass, its frame the
# one the font draws for the letters written; any other must stop the build,
# saying SEEN.
#   languages_test.sh SOURCE WORK LABEL pass|refused [SEEN]
set -euo pipefail
source=$1 work=$2 label=$3 outcome=$4 seen=${5:-}
rm -rf "$work"
mkdir -p "$work"
doc=$work/doc.md
cat >"$doc" <<MD
# A doc

## In another language

\`\`\`cpp
// main.cpp, in display(), in place of the line with ("Options")
glutBitmapString(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>("$label"));
\`\`\`

\`\`\`cpp
// screens/menu.h, in mainMenu's labels, in place of the line with {"Options", 250, 200},
{"$label", 250, 200},
\`\`\`
MD
source "$source/tests/scripts/outcome.sh"
if [[ $outcome == pass ]]; then
  outcome "the entry \"$label\"" pass "and on the web and Windows" \
    "$source/tests/scripts/doc_examples.py" "$source" "$work/examples" "$doc" "In another language" "all|Menu.FirstFrame*|pass"
else
  outcome "the entry \"$label\": the refusal" fail "the text \"$label\" $seen that freeglut's bitmap fonts lack" \
    "$source/tests/scripts/doc_examples.py" "$source" "$work/examples" "$doc" "In another language" "all|Menu.FirstFrame*|pass"
fi
rm -rf "$work"
exit "$failed"
