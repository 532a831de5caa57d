#!/usr/bin/env python3
"""A section of a doc, its examples applied to a clone of the work tree and run.

Each C++, CMake or shell block of the section whose first line names a file
of the tree and where the block goes is an edit of that file:
  // game/main.cpp, in main(), after the line with glutDisplayFunc(display);
  // game/screens/menu.h, before the line with // The menu, currentScreen 0.
  // game/main.cpp, in main(), in place of the line with glutCreateWindow(
  # game/Identity.cmake, each line in place of the one setting its variable
  # README.md, in place of the line with ./build/
The text after "the line with " is found in exactly one line of the file.
Each CASE applies some of the edits to a fresh checkout of the clone, builds
the program and the end-to-end tests (preset default, warnings as errors,
unoptimised, which builds sooner)
and runs the tests FILTER names; it then passes, fails, or "says": fails,
printing every line of the section's untyped block that follows the last edit
applied but the first (the test's file and line). A case that passes is
then tried on the other platforms: the web build
(script/web, its fonts from the clone's native build), whose page must show
the menu's frame at its first size (web-test), and the Windows build
(script/windows), which must build. Each fault names the doc, its line and
what differs.
  doc_examples.py SOURCE WORK DOC SECTION CASE...
  doc_examples.py --apply TREE DOC SECTION...   applies every edit of the sections to TREE
  CASE: EDITS|FILTER|OUTCOME, EDITS "all" or the edits' numbers from 1 ("1,3"),
        OUTCOME pass, fails or says
"""
import re
import shutil
import subprocess
import sys
from pathlib import Path

HEADER = re.compile(r"^(?://|#) (\S+), (.*)$")
EXPECTATIONS = {"pass": "to pass", "fails": "to fail", "says": "to fail saying the doc's output"}


def blocks(doc, section):
    """The section's fenced blocks: (first line number, language, lines)."""
    if not doc.is_file():
        sys.exit(f"{doc}: no such doc")
    lines = doc.read_text(encoding="utf-8").split("\n")
    try:
        start = lines.index("## " + section)
    except ValueError:
        sys.exit(f"{doc}: no section \"## {section}\"")
    found, i = [], start + 1
    while i < len(lines) and not lines[i].startswith("## "):
        fence = re.match(r"^(\s*)```(\S*)\s*$", lines[i])
        if fence:
            indent, language, body, first = len(fence.group(1)), fence.group(2), [], i + 2
            i += 1
            while not lines[i].strip().startswith("```"):
                body.append(lines[i][indent:])
                i += 1
            found.append((first, language, body))
        i += 1
    return found


def edit(tree, where, body):
    """Applies one block to its file; a fault's text, or None."""
    header = HEADER.match(body[0])
    path, how = tree / header.group(1), header.group(2)
    text = path.read_text(encoding="utf-8").split("\n")
    added = body[1:]
    if how == "each line in place of the one setting its variable":
        for line in added:
            variable = re.match(r"^set\((\w+) ", line)
            if not variable:
                return f"{where}: \"{line}\" sets no variable"
            setting = [n for n, old in enumerate(text) if old.startswith(f"set({variable.group(1)} ")]
            if len(setting) != 1:
                return f"{where}: {header.group(1)} sets {variable.group(1)} on {len(setting)} lines, not one"
            text[setting[0]] = line
    else:
        anchor = re.search(r"(after|before|in place of) the line with (.*)$", how)
        if not anchor:
            return f"{where}: \"{body[0]}\" says not where the lines go (after, before or in place of the line with ...)"
        placement, needle = anchor.groups()
        at = [n for n, old in enumerate(text) if needle in old]
        if len(at) != 1:
            return f"{where}: {len(at)} lines of {header.group(1)} hold \"{needle}\", not one"
        n = at[0]
        if placement == "after":
            text[n + 1:n + 1] = added
        elif placement == "before":
            text[n:n] = added
        else:
            text[n:n + 1] = added
    path.write_text("\n".join(text), encoding="utf-8")
    return None


def named_files(tree, doc, found):
    """The blocks that edit a file of the tree; exits naming a block whose
    file the tree does not hold (moved or renamed since the doc was written)."""
    edits = []
    for first, language, body in found:
        if language in ("cpp", "cmake", "sh") and body and HEADER.match(body[0]):
            if not (tree / HEADER.match(body[0]).group(1)).is_file():
                sys.exit(f"{doc}:{first}: \"{body[0]}\" names {HEADER.match(body[0]).group(1)}, "
                         "which the tree does not hold")
            edits.append((first, language, body))
    return edits


def run(command, cwd, log):
    with open(log, "w", encoding="utf-8") as out:
        return subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, check=False).returncode


def apply(tree, doc, sections):
    """Every edit of the sections, in order, to the tree; exits naming a fault."""
    for section in sections:
        for first, language, body in named_files(tree, doc, blocks(tree / doc, section)):
            problem = edit(tree, f"{doc}:{first}", body)
            if problem:
                sys.exit(problem)


def main():
    if sys.argv[1] == "--apply":
        apply(Path(sys.argv[2]), sys.argv[3], sys.argv[4:])
        return
    source, work, doc, section, *cases = sys.argv[1:]
    source, work = Path(source), Path(work)
    name = Path(doc).as_posix()
    found = blocks(source / doc, section)
    edits = named_files(source, name, found)
    if not edits:
        sys.exit(f"{name}: \"## {section}\" has no example naming a file of the tree")
    tree = work / "clone"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    subprocess.run(["bash", "-c", f'source "$1/kit/check/tests/scripts/clone.sh"; clone_work_tree "$1" "$2"', "clone",
                    str(source), str(tree)], check=True)
    faults = 0
    for case in cases:
        which, test_filter, outcome = case.split("|")
        chosen = range(1, len(edits) + 1) if which == "all" else [int(n) for n in which.split(",")]
        what = f"{name} \"## {section}\", example{'s' if len(chosen) > 1 else ''} " + \
               ", ".join(f"line {edits[n - 1][0]}" for n in chosen)
        subprocess.run(["git", "-C", str(tree), "checkout", "--quiet", "--", "."], check=True)
        problems = [p for p in (edit(tree, f"{name}:{edits[n - 1][0]}", edits[n - 1][2]) for n in chosen) if p]
        if problems:
            print("\n".join(problems))
            faults += 1
            continue
        log = work / "build.log"
        # The program's target is the game's name, which an example may change.
        identity = subprocess.run(["cmake", "-P", "kit/ship/cmake/Identity.cmake"], cwd=tree, capture_output=True, text=True,
                                  check=False)
        program = re.search(r"^NAME=(.*)$", identity.stdout, re.M)
        if not program:
            print(f"FAIL: {what}: the identity cannot be read:\n{identity.stderr[-4000:]}")
            faults += 1
            continue
        if run(["cmake", "--preset", "default", "-DCMAKE_BUILD_TYPE=Debug"], tree, log) != 0 or \
                run(["cmake", "--build", "build", "--target", program.group(1), "e2e-test"], tree, log) != 0:
            print(f"FAIL: {what}: does not build; {log}:\n{log.read_text(encoding='utf-8')[-4000:]}")
            faults += 1
            continue
        result = subprocess.run([str(tree / "build/tests/e2e-test"), f"--gtest_filter={test_filter}"], cwd=tree,
                                capture_output=True, text=True, check=False)
        said = result.stdout + result.stderr
        passed = result.returncode == 0 and "[  PASSED  ]" in said and " 0 tests" not in said
        expected = []
        if outcome == "says":
            last = edits[max(chosen) - 1][0]
            after = [b for b in found if b[1] == "" and b[0] > last]
            expected = after[0][2][1:] if after else ["(the doc shows no output after the example)"]
        missing = [line for line in expected if line not in said]
        if (outcome == "pass") != passed or missing:
            print(f"FAIL: {what}: expected {EXPECTATIONS[outcome]} running {test_filter}; "
                  f"{'passed' if passed else 'failed'}" + "".join(f"\n  not said: {line}" for line in missing) +
                  f"\nit said:\n{said[-4000:]}")
            faults += 1
        elif outcome == "pass":
            problem = on_other_platforms(source, tree, work)
            if problem:
                print(f"FAIL: {what}: passes natively, but {problem}")
                faults += 1
            else:
                print(f"ok: {what}: {EXPECTATIONS[outcome]} running {test_filter}, and on the web and Windows")
        else:
            print(f"ok: {what}: {EXPECTATIONS[outcome]} running {test_filter}")
    sys.exit(1 if faults else 0)


def on_other_platforms(source, tree, work):
    """The applied examples on the web and for Windows; a fault's text, or None."""
    log = work / "platforms.log"
    fonts = tree / "build/web/fonts"
    page = tree / "build-web/index.html"
    web_test = "Sizes/WebPage.ShowsTheMenusFrameAtThePagesSize/first"
    if run(["cmake", "--build", "build", "--target", "web-font-source"], tree, log) != 0 or \
            run(["env", f"WEB_FONTS={fonts}", "script/web", "--build"], tree, log) != 0:
        return f"the web build fails; {log}:\n{log.read_text(encoding='utf-8')[-4000:]}"
    if run(["cmake", "--preset", "default", "-DCMAKE_BUILD_TYPE=Debug", f"-DGAME_WEB_PAGE={page}"], tree, log) != 0 \
            or run(["cmake", "--build", "build", "--target", "web-test"], tree, log) != 0:
        return f"the web test does not build; {log}:\n{log.read_text(encoding='utf-8')[-4000:]}"
    result = subprocess.run([str(tree / "build/tests/web-test"), f"--gtest_filter={web_test}"], cwd=tree,
                            capture_output=True, text=True, check=False)
    said = result.stdout + result.stderr
    if result.returncode != 0 or "[  PASSED  ] 1 test" not in said:
        return f"on the web {web_test} fails:\n{said[-4000:]}"
    # script/windows's freeglut, built once by script/test, is the same for every tree.
    freeglut = source / "build-windows/freeglut"
    if freeglut.is_dir():
        shutil.copytree(freeglut, tree / "build-windows/freeglut", dirs_exist_ok=True)
    if run(["script/windows"], tree, log) != 0:
        return f"the Windows build fails; {log}:\n{log.read_text(encoding='utf-8')[-4000:]}"
    return None


if __name__ == "__main__":
    main()
