#!/usr/bin/env bash
# kit/check/tests/scripts/doc_paths.sh, the check that the docs name only paths the repository
# holds, on a Markdown file of this test's own: the paths the repository
# holds pass, whether quoted, quoted with arguments or linked; a missing
# quoted path and a broken link fail, each named with its line, also where
# it follows a good one on the same line, and so does a path into a folder
# that has moved (harness/ for kit/check/harness/). An artifact's file passes and one
# that the artifacts' table does not make fails, naming the table's.
#   doc_paths_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
game=$(cd "$source" && source script/lib.sh && identity NAME)
deb=$(cd "$source" && source script/lib.sh && artifact_path deb)
deb=${deb#"$source"/}
cat >"$work/good.md" <<MD
Run \`script/test -L e2e\`, read \`game/Identity.cmake\` and [the guide](guide.md#suites);
\`build/test-output/\` and \`tests/platforms_<name>.cpp\` are not the repository's, nor is [a site](https://example.org).
script/package builds $deb.
MD
cat >"$work/bad.md" <<MD
A good \`script/test\`.
The icon is \`packaging/no-such-icon.svg\`, the desktop \`harness/desktop.cpp\`.
Read [the guide](no-such-guide.md).
Both \`script/test\` and \`script/no-such-script\`, [the guide](guide.md) and [another](no-such-other.md).
An older package, \`${deb%/*}/${game}_0.0.1-1_amd64.deb\`, and the current one, $deb.
MD
# Links are relative to the file that holds them.
echo "# The guide" >"$work/guide.md"
failed=0
if ! out=$("$source/kit/check/tests/scripts/doc_paths.sh" "$source" "$work/good.md" 2>&1); then
  echo "FAIL: the paths the repository holds: $out"
  failed=1
else
  echo "ok: the paths the repository holds"
fi
expected="$work/bad.md:2: names packaging/no-such-icon.svg, which the repository does not hold
$work/bad.md:2: names harness/desktop.cpp, which the repository does not hold
$work/bad.md:3: names ${work#"$source"/}/no-such-guide.md, which the repository does not hold
$work/bad.md:4: names script/no-such-script, which the repository does not hold
$work/bad.md:4: names ${work#"$source"/}/no-such-other.md, which the repository does not hold
$work/bad.md:5: names ${deb%/*}/${game}_0.0.1-1_amd64.deb, which is no artifact's file; kit/ship/packaging/artifacts.txt's in ${deb%/*}/: $deb"
if out=$("$source/kit/check/tests/scripts/doc_paths.sh" "$source" "$work/bad.md" 2>&1) || [[ $out != "$expected" ]]; then
  echo "FAIL: a missing path, a broken link and a stale artifact: expected"
  echo "$expected"
  echo "seen:"
  echo "$out"
  failed=1
else
  echo "ok: a missing path, a broken link and a stale artifact"
fi
rm -rf "$work"
exit "$failed"
