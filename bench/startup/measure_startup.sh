#!/usr/bin/env bash
# The program's memory and shared libraries at its first page (the login page
# for a new user) against a bare Qt window, both offscreen, each run in a fresh
# home; and how long the first start after an import takes to reach the login
# page. Run by hand on a Release build:
#
#   bench/startup/measure_startup.sh build/release [runs]
#
# Prints the median of the runs and the libraries only the program maps.
set -euo pipefail

build=${1:?usage: measure_startup.sh BUILD_DIR [RUNS]}
runs=${2:-5}
program=$build/host/orvanto
admin=$build/tools/orvanto-admin/orvanto-admin
bare=$build/bench/startup/bench_bare_window
sample=$(dirname "$0")/../../tools/orvanto-admin/first-import.json
for f in "$program" "$admin" "$bare"; do
  [[ -x $f ]] || { echo "missing $f (build orvanto, orvanto-admin and bench_bare_window)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A home of its own: no settings, no session bus, no keyring prompt.
in_home() {
  local home=$1; shift
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=unix:path=$home/no-bus "$@"
}

field() { # FILE KEY...: a number from the JSON file
  python3 -c 'import json,sys
d=json.load(open(sys.argv[1]))
for k in sys.argv[2:]: d=d[k]
print(d)' "$@"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

: >"$work/program.rss"; : >"$work/program.libs"; : >"$work/bare.rss"; : >"$work/bare.libs"
: >"$work/first.ms"; : >"$work/next.ms"
for ((i = 0; i < runs; i++)); do
  home=$work/home$i
  mkdir -p "$home"
  in_home "$home" "$bare" >"$work/bare.json" 2>/dev/null
  field "$work/bare.json" rssKiB >>"$work/bare.rss"
  field "$work/bare.json" libraries >>"$work/bare.libs"

  in_home "$home" "$program" --self-test-dump "$work/program.json" 2>/dev/null
  field "$work/program.json" footprint rssKiB >>"$work/program.rss"
  field "$work/program.json" footprint libraries >>"$work/program.libs"

  # The first start after an import of the sample into the program's file,
  # then the start after it.
  data=$home/data/Orvanto/orvanto
  mkdir -p "$data"
  printf 'segreto123\n%.0s' {1..50} |
    in_home "$home" "$admin" import "$data/orvanto.db" "$sample" >/dev/null 2>&1
  in_home "$home" "$program" --self-test-dump "$work/first.json" 2>/dev/null
  field "$work/first.json" pageShownMs >>"$work/first.ms"
  in_home "$home" "$program" --self-test-dump "$work/next.json" 2>/dev/null
  field "$work/next.json" pageShownMs >>"$work/next.ms"
done

printf 'runs: %d (medians)\n' "$runs"
printf 'program at the login page: %s KiB, %s libraries\n' \
  "$(median <"$work/program.rss")" "$(median <"$work/program.libs")"
printf 'bare Qt window:            %s KiB, %s libraries\n' \
  "$(median <"$work/bare.rss")" "$(median <"$work/bare.libs")"
printf 'login page after the process started: first start after an import %s ms, next start %s ms\n' \
  "$(median <"$work/first.ms")" "$(median <"$work/next.ms")"
# The program's own libraries are shared only in the debug build's preset.
echo 'libraries only the program maps (its own shared libraries counted apart):'
python3 -c 'import json,os,sys
p=set(json.load(open(sys.argv[1]))["footprint"]["libraryFiles"])
b=set(json.load(open(sys.argv[2]))["libraryFiles"])
build=os.path.realpath(sys.argv[3])
own=[f for f in p if os.path.realpath(f).startswith(build + "/")]
print("  own: %d" % len(own))
for f in sorted(p-b-set(own)): print("  "+f)' "$work/program.json" "$work/bare.json" "$build"
