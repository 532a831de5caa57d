#!/usr/bin/env bash
# tests/scripts/doc_examples.py, the run of the docs' examples, on a doc of
# this test's own: an example whose place is gone, one that places itself
# nowhere and one that does not build each fail, naming the doc's line and
# what differs; a section without examples is refused.
#   doc_examples_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
examples=$source/tests/scripts/doc_examples.py

source "$source/tests/scripts/outcome.sh"
doc=$work/doc.md
cat >"$doc" <<'MD'
# A doc

## Gone

```cpp
// main.cpp, in main(), after the line with glutNoSuchCall();
glutMouseFunc(mouse);
```

## Nowhere

```cpp
// main.cpp, somewhere in main()
glutMouseFunc(mouse);
```

## Broken

```cpp
// main.cpp, in main(), after the line with glutDisplayFunc(display);
glutMouseFunc(no_such_function);
```

## Words

Only words.
MD
outcome "an example whose place is gone" fail \
  "$doc:6: 0 lines of main.cpp hold \"glutNoSuchCall();\", not one" \
  "$examples" "$source" "$work/gone" "$doc" Gone "all|Menu.*|pass"
outcome "an example that says not where it goes" fail \
  "$doc:13: \"// main.cpp, somewhere in main()\" says not where the lines go" \
  "$examples" "$source" "$work/nowhere" "$doc" Nowhere "all|Menu.*|pass"
outcome "an example that does not build" fail \
  "FAIL: $doc \"## Broken\", example line 20: does not build" \
  "$examples" "$source" "$work/broken" "$doc" Broken "all|Menu.*|pass"
outcome "a section without examples" fail "$doc: \"## Words\" has no example naming a file of the tree" \
  "$examples" "$source" "$work/words" "$doc" Words "all|Menu.*|pass"
rm -rf "$work"
exit "$failed"
