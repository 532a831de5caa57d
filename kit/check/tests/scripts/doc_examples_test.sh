#!/usr/bin/env bash
# kit/check/tests/scripts/doc_examples.py, the run of the docs' examples, on a doc of
# this test's own: an example whose place is gone, one that places itself
# nowhere, one that does not build, one that builds natively but not on the
# web (a call the layer lacks, and one emscripten defines to fail when
# called), and one that builds but not for Windows each fail, naming the doc's
# line and what differs; an example naming a file the tree does not hold, and
# a section without examples, are refused.
#   doc_examples_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
examples=$source/kit/check/tests/scripts/doc_examples.py

source "$source/kit/check/tests/scripts/outcome.sh"
doc=$work/doc.md
cat >"$doc" <<'MD'
# A doc

## Gone

```cpp
// game/main.cpp, in main(), after the line with glutNoSuchCall();
glutMouseFunc(mouse);
```

## Nowhere

```cpp
// game/main.cpp, somewhere in main()
glutMouseFunc(mouse);
```

## Broken

```cpp
// game/main.cpp, in main(), after the line with glutDisplayFunc(display);
glutMouseFunc(no_such_function);
```

## Not on the web

```cpp
// game/main.cpp, in display(), after the line with glutSwapBuffers();
static_cast<void>(glutBitmapLength(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>("Quit")));
```

## Not on the web either

```cpp
// game/main.cpp, in display(), after the line with glutSwapBuffers();
glVertexPointer(2, GL_FLOAT, 0, nullptr);
```

## Not for Windows

```cpp
// game/main.cpp, after the line with #include <GL/glu.h>
#include <unistd.h>
```

```cpp
// game/main.cpp, in main(), after the line with glutDisplayFunc(display);
static_cast<void>(getuid());
```

## Moved

```cpp
// src/main.cpp, in main(), after the line with glutDisplayFunc(display);
glutMouseFunc(mouse);
```

## Words

Only words.
MD
outcome "an example whose place is gone" fail \
  "$doc:6: 0 lines of game/main.cpp hold \"glutNoSuchCall();\", not one" \
  "$examples" "$source" "$work/gone" "$doc" Gone "all|Menu.*|pass"
outcome "an example that says not where it goes" fail \
  "$doc:13: \"// game/main.cpp, somewhere in main()\" says not where the lines go" \
  "$examples" "$source" "$work/nowhere" "$doc" Nowhere "all|Menu.*|pass"
outcome "an example that does not build" fail \
  "FAIL: $doc \"## Broken\", example line 20: does not build" \
  "$examples" "$source" "$work/broken" "$doc" Broken "all|Menu.*|pass"
outcome "an example that builds natively but not on the web" fail \
  "FAIL: $doc \"## Not on the web\", example line 27: passes natively, but the web build fails" \
  "$examples" "$source" "$work/web" "$doc" "Not on the web" "all|Menu.Opens*|pass"
outcome "an example calling what emscripten stubs" fail "'glVertexPointer' is unavailable" \
  "$examples" "$source" "$work/stubbed" "$doc" "Not on the web either" "all|Menu.Opens*|pass"
outcome "an example that builds but not for Windows" fail \
  "FAIL: $doc \"## Not for Windows\", examples line 41, line 46: passes natively, but the Windows build fails" \
  "$examples" "$source" "$work/windows" "$doc" "Not for Windows" "all|Menu.Opens*|pass"
outcome "an example naming a file the tree does not hold" fail \
  "$doc:53: \"// src/main.cpp, in main(), after the line with glutDisplayFunc(display);\" names src/main.cpp, which the tree does not hold" \
  "$examples" "$source" "$work/moved" "$doc" Moved "all|Menu.*|pass"
outcome "a section without examples" fail "$doc: \"## Words\" has no example naming a file of the tree" \
  "$examples" "$source" "$work/words" "$doc" Words "all|Menu.*|pass"
rm -rf "$work"
exit "$failed"
