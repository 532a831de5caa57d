#!/usr/bin/env bash
# script/bootstrap's reading of what is installed, against dpkg status files
# of this test's own (DPKG_ADMINDIR), never this machine's: a package counts
# only when its copy for this machine's architecture (or an "all" one) is
# installed as dpkg counts it for a dependency, or such a package provides
# it; a name with an architecture asks for that copy. A machine's worth of
# packages is read in one pass, not a process each.
#   bootstrap_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
native=$(dpkg --print-architecture)

# A dpkg database holding these packages: "name arch status [provides]" lines.
database() {
  local dir=$1
  shift
  mkdir -p "$dir/updates" "$dir/info"
  for line in "$@"; do
    read -r name arch status provides <<<"$line"
    printf 'Package: %s\nStatus: install ok %s\nArchitecture: %s\nVersion: 1\nMaintainer: nobody\nDescription: a fixture\n' \
      "$name" "$status" "$arch"
    [[ -z $provides ]] || echo "Provides: $provides"
    # dpkg reads these states only with the triggers they wait on.
    [[ $status != triggers-pending ]] || echo "Triggers-Pending: ldconfig"
    [[ $status != triggers-awaited ]] || echo "Triggers-Awaited: libc-bin"
    # Copies of one package for two architectures, as multiarch libraries are.
    [[ $arch == all ]] || echo "Multi-Arch: same"
    echo
  done >"$dir/status"
}

# What bootstrap --check says and its status, on a database.
check() {
  DPKG_ADMINDIR=$1 "$source/script/bootstrap" --check arm64 2>&1 && echo "exit 0" || echo "exit $?"
}

# Every package the tiers ask for, as bootstrap names them when none is installed.
database "$work/none"
wanted=$(check "$work/none" | sed -n 's/^bootstrap: missing //p')
[[ -n $wanted ]] || { echo "bootstrap --check named nothing missing from an empty database"; exit 1; }

# Each name as asked for, fully installed: its own architecture, else this machine's.
installed() {
  for p in $wanted; do
    [[ $p == *:* ]] && echo "${p%%:*} ${p#*:} installed" || echo "$p $native installed"
  done
}

failed=0
expect() {
  local what=$1 expected=$2
  shift 2
  database "$work/db" "$@"
  local seen
  seen=$(check "$work/db")
  if [[ $seen != "$expected" ]]; then
    echo "FAIL: $what: expected \"$expected\", saw \"$seen\""
    failed=1
  else
    echo "ok: $what"
  fi
}
mapfile -t all < <(installed)
expect "everything installed: silent" "exit 0" "${all[@]}"
expect "make as an \"all\" package counts" "exit 0" "${all[@]/#make $native /make all }"
expect "make provided by another installed package counts" "exit 0" \
  "${all[@]/#make $native installed/other-make $native installed make (= 4.3), other-tools}"
# What dpkg counts as satisfying a dependency counts, as while another apt
# works: configured with only a trigger left to run. Unpacked or half
# configured does not.
for status in triggers-pending triggers-awaited; do
  expect "make $status counts" "exit 0" "${all[@]/#make $native installed/make $native $status}"
done
for status in unpacked half-configured; do
  expect "make $status does not" "bootstrap: missing make
exit 1" "${all[@]/#make $native installed/make $native $status}"
done
expect "make provided by a half-installed package does not" "bootstrap: missing make
exit 1" "${all[@]/#make $native installed/other-make $native half-installed make}"
# Five thousand packages besides, more than a desktop has: a process per
# package took 31 s here, one pass takes half a second; 10 s is the limit,
# which no load reaches.
extra=()
for i in $(seq 5000); do
  extra+=("filler$i $native installed filler-virtual$i (= 1), other-filler$i")
done
start=$(date +%s%N)
expect "five thousand other packages besides" "exit 0" "${all[@]}" "${extra[@]}"
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
if ((elapsed_ms > 10000)); then
  echo "FAIL: five thousand other packages: bootstrap --check took $elapsed_ms ms, over 10 s"
  failed=1
fi
# BOOTSTRAP=check, as the tests' clones run the scripts: a missing package is
# named at once, with no apt.
database "$work/db" "${all[@]/#make $native installed/make $native unpacked}"
seen=$(DPKG_ADMINDIR=$work/db BOOTSTRAP=check "$source/script/bootstrap" 2>&1 && echo "exit 0" || echo "exit $?")
if [[ $seen != $'bootstrap: missing make\nexit 1' ]]; then
  echo "FAIL: BOOTSTRAP=check: expected \"bootstrap: missing make\" and exit 1, saw \"$seen\""
  failed=1
else
  echo "ok: BOOTSTRAP=check names what is missing and installs nothing"
fi
# libglut-dev only as the arm64 copy, xvfb half-installed, libgl-dev:arm64 absent but for the native copy.
planted=()
for line in "${all[@]}"; do
  case $line in
    "libglut-dev $native "*) ;;
    "xvfb $native "*) planted+=("xvfb $native half-installed") ;;
    "libgl-dev arm64 "*) ;;
    *) planted+=("$line") ;;
  esac
done
expect "another architecture's copy, a half-installed package, a missing named copy" \
  "bootstrap: missing libglut-dev xvfb libgl-dev:arm64
exit 1" "${planted[@]}"
# With another apt at work, bootstrap waits for it, saying for what, and then
# installs: a package the database lacks, installed on this machine already,
# so that apt has nothing to do but wait. Root's, as apt is. The lock is the
# machine's: when a real apt or dpkg holds it for 20 s, this case is skipped.
held=""
if [[ $EUID -eq 0 ]]; then
  without_make=()
  for line in "${all[@]}"; do
    [[ $line == "make $native "* ]] || without_make+=("$line")
  done
  database "$work/db" "${without_make[@]}"
  coproc holder {
    exec python3 -c 'import fcntl, signal, sys
def busy(*_):
    print("busy", flush=True)
    sys.exit(0)
signal.signal(signal.SIGALRM, busy)
signal.alarm(20)
lock = open("/var/lib/dpkg/lock-frontend", "w")
fcntl.lockf(lock, fcntl.LOCK_EX)
signal.alarm(0)
print("held", flush=True)
sys.stdin.read()' 2>/dev/null
  }
  # shellcheck disable=SC2154 # set by coproc
  holder_pid=$holder_PID
  read -r -t 30 held <&"${holder[0]}" || true
fi
if [[ $EUID -ne 0 ]]; then
  echo "skipped: another apt at work (waiting for its lock needs root)"
elif [[ $held == busy ]]; then
  echo "skipped: another apt at work (a real apt or dpkg held dpkg's lock for 20 s)"
else
  exec {out}< <(DPKG_ADMINDIR=$work/db timeout 120 "$source/script/bootstrap" 2>&1; echo "exit $?")
  seen=""
  while read -r -t 60 line <&"$out"; do
    seen+="$line"$'\n'
    [[ $line != "bootstrap: Waiting for cache lock"* ]] || break
  done
  # Let go of the lock: bootstrap's apt may go on.
  kill "$holder_pid"
  while read -r -t 120 line <&"$out"; do
    seen+="$line"$'\n'
  done
  wait "$holder_pid" || true
  if [[ $held != held || $seen != *"bootstrap: Waiting for cache lock: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process $holder_pid (python3)"* ||
    $seen != *"exit 0"* ]]; then
    echo "FAIL: another apt at work: expected bootstrap to wait for it, saying so, then exit 0; it said:"
    echo "$seen"
    failed=1
  else
    echo "ok: another apt at work: bootstrap waited for it, saying so"
  fi
fi
# An install that apt refuses, by a stand-in apt-get first on PATH that
# answers each install as told ("broken": unmet dependencies, "cache": a cache
# built for other architectures, "ok"), a word a call. Root's, as apt is: sudo
# would not keep PATH.
if [[ $EUID -ne 0 ]]; then
  echo "skipped: an install apt refuses (a stand-in apt-get needs root)"
else
  mkdir -p "$work/bin"
  cat >"$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
[[ $1 != update ]] || exit 0
read -r answer rest <"$APT_ANSWERS"
echo "$rest" >"$APT_ANSWERS"
case $answer in
  ok) echo "Setting up libglut-dev:arm64 ..." ;;
  broken)
    echo "The following packages have unmet dependencies:"
    echo " libglut-dev:arm64 : Depends: libc6:arm64 (>= 2.36) but it is not going to be installed"
    echo "E: Unable to correct problems, you have held broken packages."
    exit 100
    ;;
  cache)
    echo "E: The package cache was built for different architectures: amd64 vs amd64,arm64"
    exit 100
    ;;
esac
EOF
  chmod +x "$work/bin/apt-get"
  # Nothing of arm64 installed yet, nor arm64 in dpkg, as on a machine new to it.
  without_arm64=()
  for line in "${all[@]}"; do
    [[ $line == *" arm64 "* ]] || without_arm64+=("$line")
  done
  # apt's answers | bootstrap's status | what its words must hold | whether dpkg keeps arm64
  cases=(
    "broken|1|held broken packages.*apt found no versions of .*libglut-dev:arm64.* that install together.*for arm64.*removed the architecture arm64|no"
    "cache ok|0|built for another set of architectures.*trying again|yes"
    "cache cache cache|1|(trying again.*){2}The package cache was built for different architectures.*removed the architecture arm64|no"
  )
  for row in "${cases[@]}"; do
    IFS='|' read -r answers expected pattern keeps <<<"$row"
    rm -rf "$work/db"
    database "$work/db" "${without_arm64[@]}"
    echo "$answers" >"$work/answers"
    seen=$(PATH=$work/bin:$PATH APT_ANSWERS=$work/answers DPKG_ADMINDIR=$work/db "$source/script/bootstrap" arm64 2>&1 &&
      echo "exit 0" || echo "exit $?")
    kept=no
    DPKG_ADMINDIR=$work/db dpkg --print-foreign-architectures | grep -qx arm64 && kept=yes
    if [[ $seen != *"exit $expected" ]] || ! tr '\n' ' ' <<<"$seen" | grep -Eq "$pattern" || [[ $kept != "$keeps" ]]; then
      echo "FAIL: apt answering \"$answers\": expected exit $expected, words matching \"$pattern\"," \
        "arm64 kept in dpkg: $keeps; saw arm64 kept: $kept, and:"
      echo "$seen"
      failed=1
    else
      echo "ok: apt answering \"$answers\""
    fi
  done
fi
exit $failed
